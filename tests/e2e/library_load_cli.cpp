// telmon-library-load LIBRARY...: loads the libraries (and what they need)
// into this process as a launch loads its desktop module, and prints how long
// that took in milliseconds. The benchmark runs it in fresh processes to
// compare what the module loads with the least a client of the
// accessibility bus and X11 would.

#include <dlfcn.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  for (int index = 1; index < argc; ++index) {
    // Never closed: the process ends right after, as a launch keeps its module.
    if (::dlopen(argv[index], RTLD_NOW | RTLD_LOCAL) == nullptr) {
      std::fprintf(stderr, "telmon-library-load: %s\n", ::dlerror());
      return 1;
    }
  }
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("%.3f\n", elapsed.count());
  return 0;
}
