#pragma once
// The launcher's one failure: a complete sentence for the user, nothing more.
// It is thrown where a failure is found and caught only by the shell.

#include <exception>
#include <string>
#include <utility>

namespace telmon::automation {

class LaunchError final : public std::exception {
 public:
  enum class Case { message };

  explicit LaunchError(std::string message) : message_(std::move(message)) {}

  [[nodiscard]] Case kind() const { return Case::message; }
  [[nodiscard]] const std::string& message() const { return message_; }
  [[nodiscard]] const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

}  // namespace telmon::automation
