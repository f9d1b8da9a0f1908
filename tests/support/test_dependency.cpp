// A library that only the module beside it links: the launcher's folder is
// given the module without it.

extern "C" int telmon_test_dependency_value() { return 7; }
