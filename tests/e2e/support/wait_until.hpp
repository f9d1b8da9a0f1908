#pragma once
// Polls a condition until it holds or a deadline passes: the end-to-end tests'
// only way of waiting (never a fixed sleep).

#include <chrono>
#include <thread>

namespace telmon::e2e {

template <class Condition>
bool waitUntil(std::chrono::milliseconds timeout, Condition&& holds,
               std::chrono::milliseconds interval = std::chrono::milliseconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (holds()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);
  }
}

}  // namespace telmon::e2e
