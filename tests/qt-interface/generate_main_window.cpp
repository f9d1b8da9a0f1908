// Writes Resolve's interface with a generated main window of a given size
// (resolve_main_window.hpp), for the stand-in's --interface and for the
// benchmarks; the rest of the interface (menus, the Console) is the base
// description's. Reports the main window's widget count as written.
//   telmon_generate_main_window COUNT SEED BASE_DESCRIPTION OUTPUT

#include <charconv>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iostream>
#include <string_view>

#include "description_writer.hpp"
#include "qt_interface.hpp"
#include "resolve_main_window.hpp"

namespace {

template <class Number>
bool parse(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace telmon::qt_interface;
  int count = 0;
  std::uint32_t seed = 0;
  if (argc != 5 || !parse(argv[1], count) || !parse(argv[2], seed)) {
    std::cerr << "usage: telmon_generate_main_window COUNT SEED BASE_DESCRIPTION OUTPUT\n";
    return 2;
  }
  try {
    const Interface made = withGeneratedMainWindow(loadInterface(argv[3]), count, seed);
    std::ofstream(argv[4], std::ios::binary) << descriptionText(made);
    // Counted from the file as written, not as meant.
    std::cout << "main window widgets: " << widgetCount(findWindow(loadInterface(argv[4]), "main-window")->widgets)
              << '\n';
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}
