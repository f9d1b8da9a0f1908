#pragma once
// A whole desktop described as data: what the simulated platform answers.
// Tests build one in code; scenario files describe one in JSON.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/platform.hpp"

namespace telmon::simulated {

using platform::ProcessId;
using platform::ResultCode;

// Result codes the simulated accessibility service answers with by default.
inline constexpr ResultCode kAttributeUnsupported = -25205;
using platform::kCannotComplete;

struct Value;
struct ElementId {
  std::string node;
};
struct SizeValue {
  double width = 0;
  double height = 0;
};
struct PointValue {
  double x = 0;
  double y = 0;
};
struct ListValue {
  std::vector<Value> items;
};
struct Value {
  std::variant<std::string, double, bool, ListValue, ElementId, SizeValue, PointValue> content;
};

// What one attribute read of a node answers: a result code and, independently,
// what lands in the out slot (nothing, or a value even alongside an error).
struct ProgrammedRead {
  ResultCode code = platform::kSuccess;
  std::optional<Value> value;
};

struct Node {
  // Explicit attributes win over the ones derived below.
  std::map<std::string, ProgrammedRead> attributes;
  // "AXChildren" and "AXWindows" list these nodes, leaving hidden ones out.
  std::vector<std::string> children;
  std::vector<std::string> windows;
  // "AXMenuBar" names this node when set.
  std::optional<std::string> menuBar;
  // Result codes of actions and attribute writes; absent means success.
  std::map<std::string, ResultCode> actions;
  std::map<std::string, ResultCode> writes;
  bool hidden = false;
};

struct RunningApplication {
  std::optional<std::string> bundleIdentifier;
  std::optional<std::string> bundleUrl;
  ProcessId pid = 0;
  // The node behind the application element of this process, if any.
  std::optional<std::string> element;
};

// Pressing `press` with success makes `show` appear once `afterLooks` window
// lists have been read since the press and `afterSeconds` have passed on the
// virtual clock (both zero: at once). A press answered kCannotComplete counts
// as made too, as a menu press answered while its menu tracks; a press that
// did nothing is a press without a reaction.
struct Reaction {
  std::string press;
  std::string show;
  int afterLooks = 0;
  double afterSeconds = 0;
};

enum class KeyEventFailure { None, KeyDown, KeyUp };

struct Desktop {
  bool trusted = true;
  std::vector<RunningApplication> runningApplications;
  std::map<std::string, Node> nodes;
  std::vector<Reaction> reactions;
  std::string homeDirectory = "/Users/editor";
  std::set<std::string> existingPaths;
  KeyEventFailure keyEventFailure = KeyEventFailure::None;
  // What posting a key event answers: a failure stands for an event that
  // could not be delivered to that process alone.
  ResultCode keyPostResult = platform::kSuccess;
};

}  // namespace telmon::simulated
