// Every example scenario, launched through the real Windows adapter over the
// model of UI Automation and Win32 and on the simulated platform, in one
// process: the same status, output and journal (normalised as
// facts_translation.hpp says), and no object of either left alive. Each
// scenario is launched as the launcher is started, and once more with
// --check, which touches no desktop.
//
//   telmon_windows_examples_differential EXAMPLES_FOLDER [--show]
//
// --show prints each launch's journal through the Windows adapter as the
// model wrote it (in Windows' facts), before normalisation.

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "facts_translation.hpp"
#include "platform/simulated/scenario_file.hpp"
#include "windows_launch.hpp"

int main(int argc, char** argv) {
  const bool show = argc == 3 && std::string(argv[2]) == "--show";
  if (argc != 2 && !show) {
    std::cerr << "usage: telmon_windows_examples_differential EXAMPLES_FOLDER [--show]\n";
    return 2;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::cerr << "Windows examples: no scenarios in " << argv[1] << '\n';
    return 2;
  }
  const std::string program = "C:\\Program Files\\Telmon Captions\\telmon-captions-launcher.exe";
  int differences = 0;
  for (const std::filesystem::path& file : files) {
    const telmon::simulated::Desktop desktop = telmon::simulated::loadScenarioFile(file.string());
    if (const auto reason = telmon::windows_model::notComparable(desktop)) {
      std::cout << file.filename().string() << ": not compared: " << *reason << '\n';
      continue;
    }
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{program}, std::vector<std::string>{program, "--check"}}) {
      const std::string difference = telmon::windows_model::differenceOnBothPlatforms(desktop, arguments);
      const std::string name = file.filename().string() + (arguments.size() > 1 ? " --check" : "");
      if (show) {
        const telmon::windows_model::AdapterLaunch launch = telmon::windows_model::launchThroughAdapter(desktop, arguments);
        std::cout << name << " through the Windows adapter, status " << launch.status << ":\n";
        for (const auto& entry : launch.journal) std::cout << "  | " << entry.text << '\n';
      }
      if (difference.empty()) {
        std::cout << name << ": the same on both platforms\n";
      } else {
        ++differences;
        std::cout << name << ": DIFFERENT\n" << difference;
      }
    }
  }
  return differences == 0 ? 0 : 1;
}
