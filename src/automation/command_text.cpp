#include "automation/command_text.hpp"

namespace telmon::automation {

std::string scriptPath(std::string_view homeDirectory, std::string_view relativePath, char separator) {
  std::string path(homeDirectory);
  // One separator between the two, also when the home directory is "/" (or "C:\\").
  if (!path.empty() && path.back() != separator) path += separator;
  path += relativePath;
  return path;
}

std::string commandText(std::string_view scriptPath) {
  // Both escapes in one walk give the same text as the two passes in order
  // (backslashes, then quotes): a backslash never becomes a quote, and the
  // backslash put before a quote is not doubled again.
  std::string command = "dofile(\"";
  for (char c : scriptPath) {
    if (c == '\\' || c == '"') command += '\\';
    command += c;
  }
  command += "\")";
  return command;
}

}  // namespace telmon::automation
