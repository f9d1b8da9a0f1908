/*
 * Reads whole files and makes up temporary file names for the tests.
 */
#include "support/program_run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace telmon::testing {

std::string readWholeFile(const std::string& path) {
  // Binary mode keeps CR LF as written.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

std::string temporaryFile(const std::string& stem) {
  static int made = 0;
  // The counter separates names within one process: "a-812-1", then "a-812-2".
  return (std::filesystem::path(::testing::TempDir()) /
          (stem + "-" + std::to_string(currentProcessId()) + "-" + std::to_string(++made)))
      .string();
}

}  // namespace telmon::testing
