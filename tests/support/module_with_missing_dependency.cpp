// A desktop module that links a library (test_dependency.cpp) the loader
// will not find: the launcher must tell a missing library from a missing
// or broken module.

extern "C" int telmon_test_dependency_value();

extern "C" int telmon_run_on_linux_desktop(int, const char**) { return telmon_test_dependency_value(); }
