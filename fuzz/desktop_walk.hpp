#pragma once
// A deterministic walk over the launch fuzzer's desktops, for the programs
// that run each desktop on two platforms and compare:
//
//   PROGRAM SEED_DIRECTORY [--desktops N] [--seed S]
//
// First the fuzzer's seeds, then byte strings grown from them by random
// changes (deterministic for a seed), now and then one of random bytes alone.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace telmon::fuzzing {

// True when both platforms agree on the desktop of these bytes; a
// disagreement is printed by the callback itself.
using DesktopCheck = std::function<bool(const std::vector<std::uint8_t>& bytes)>;

// Runs the walk from the command line; `platformName` names the second
// platform in the messages. 0 when every desktop agreed, 1 at the first
// that did not, 2 for bad arguments or no seeds.
int walkDesktops(int argc, char** argv, std::string_view platformName, const DesktopCheck& agree);

}  // namespace telmon::fuzzing
