// A shared library under the desktop module's name that lacks its entry point.

extern "C" int telmon_not_the_desktop_entry() { return 0; }
