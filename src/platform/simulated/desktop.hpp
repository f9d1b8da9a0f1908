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
inline constexpr ResultCode kNoValue = -25212;
using platform::kCannotComplete;

struct Value;
struct ElementId {
  std::string node;
  bool operator==(const ElementId&) const = default;
};
struct SizeValue {
  double width = 0;
  double height = 0;
  bool operator==(const SizeValue&) const = default;
};
struct PointValue {
  double x = 0;
  double y = 0;
  bool operator==(const PointValue&) const = default;
};
struct ListValue {
  std::vector<Value> items;
  bool operator==(const ListValue&) const;
};
// Written out rather than defaulted: clang 14 recurses without end on a
// defaulted comparison of a variant that holds a list of itself.
struct Value {
  std::variant<std::string, double, bool, ListValue, ElementId, SizeValue, PointValue> content;
  bool operator==(const Value& other) const { return content == other.content; }
};
inline bool ListValue::operator==(const ListValue& other) const { return items == other.items; }

// What one attribute read of a node answers: a result code and, independently,
// what lands in the out slot (nothing, or a value even alongside an error).
struct ProgrammedRead {
  ResultCode code = platform::kSuccess;
  std::optional<Value> value;
  bool operator==(const ProgrammedRead&) const = default;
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
  bool operator==(const Node&) const = default;
};

struct RunningApplication {
  std::optional<std::string> bundleIdentifier;
  std::optional<std::string> bundleUrl;
  ProcessId pid = 0;
  // The node behind the application element of this process, if any.
  std::optional<std::string> element;
  bool operator==(const RunningApplication&) const = default;
};

// A change of the desktop: `target` is shown (listed again), hidden (left
// out of the lists it is in) or given the keyboard focus once the reaction
// has started, `afterLooks` window lists have been read since, and
// `afterSeconds` have passed on the virtual clock since (both zero: at once).
// A reaction starts when `source` is pressed with success (a press answered
// kCannotComplete counts as made too, as a menu press answered while its menu
// tracks); for Trigger::Read, right after the `afterReads`-th read of
// `source`'s `attribute`, whatever that read answered; for Trigger::Write,
// right after `source`'s `attribute` was written with success. Each reaction
// happens at most once.
struct Reaction {
  enum class Trigger { Press, Read, Write };
  enum class Effect { Show, Hide, Focus };

  // Every member has an initialiser, so that a case may name only what it sets.
  std::string source{};
  std::string target{};
  int afterLooks = 0;
  double afterSeconds = 0;
  Trigger trigger = Trigger::Press;
  std::string attribute{};  // Trigger::Read and Trigger::Write only
  int afterReads = 1;       // Trigger::Read only, 1 or more
  Effect effect = Effect::Show;
  bool operator==(const Reaction&) const = default;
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
  bool operator==(const Desktop&) const = default;
};

}  // namespace telmon::simulated
