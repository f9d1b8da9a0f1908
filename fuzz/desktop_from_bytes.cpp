/*
 * Decodes any byte string into a simulated Desktop, and encodes a Desktop back into such bytes.
 * desktopFromBytes pulls its fields through one Reader, which cannot fail: past the end it gives
 * zeros, and counts and table tags are folded into range. bytesFromDesktop sends the same fields
 * in the same order through a Writer, which throws NotEncodable for what the format cannot hold.
 * Both directions share the tables, tags and limits below, so a change to a field, its place or a
 * table entry must suit both, and it gives bytes stored earlier another meaning.
 */
#include "desktop_from_bytes.hpp"

#include "platform/macos/macos_facts.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>
#include <utility>

#include "automation/command_text.hpp"

namespace telmon::fuzzing {

using namespace std::string_view_literals;
using simulated::Desktop;
using simulated::ElementId;
using simulated::KeyEventFailure;
using simulated::ListValue;
using simulated::Node;
using simulated::PointValue;
using simulated::ProgrammedRead;
using simulated::Reaction;
using simulated::RunningApplication;
using simulated::SizeValue;
using simulated::Value;

namespace {

constexpr std::string_view kResolveId = "com.blackmagic-design.DaVinciResolve";
constexpr std::string_view kLiteId = "com.blackmagic-design.DaVinciResolveLite";

// The words a text's short form names: what the launcher looks for, near
// misses of it, blanks and non-blanks, broken UTF-8, awkward home directories.
// At most 64, so that every word can also start a longer text.
constexpr std::array kWords{
    ""sv,
    "Workspace"sv,
    "Console"sv,
    "TELMON CAPTIONS \u00B7 Interview"sv,
    "TELMON CAPTIONS \u00B7"sv,
    "AXTextArea"sv,
    "AXMenu"sv,
    "AXWindow"sv,
    "AXMenuItem"sv,
    "AXMenuBarItem"sv,
    "AXGroup"sv,
    " "sv,
    "\n"sv,
    "\t \u00A0\u2028\u3000\u2009"sv,
    "print(1)"sv,
    "TELMON CAPTIONS"sv,
    "TELMON CAPTIONS ."sv,
    "Telmon Captions \u00B7 Interview"sv,
    "TELMON CAPTIONS  \u00B7"sv,
    "workspace"sv,
    "Console "sv,
    " Console"sv,
    "AXTextField"sv,
    "axtextarea"sv,
    "AXTextArea "sv,
    "\xC2"sv,
    "\u2028"sv,
    "\u200B"sv,
    "\xED\xA0\x80"sv,
    kResolveId,
    kLiteId,
    "com.blackmagic-design.davinciresolve"sv,
    "com.blackmagic-design.DaVinciResolve "sv,
    "com.apple.finder"sv,
    "/Users/editor"sv,
    "/"sv,
    "/Users/Jo \"Q\" O'Brien\\x"sv,
    "C:\\Users\\editor\\"sv,
    "/Users/\u00E9lodie/\u540D\u524D \U0001F3AC"sv,
    " /Users/ed itor/ "sv,
    "file:///Applications/DaVinci%20Resolve/DaVinci%20Resolve.app/"sv,
    "DaVinci Resolve - Interview"sv,
    "Viewers"sv,
    "\n\r\v\f\u0085"sv,
    "Welcome to the Console\n"sv,
    "dofile(\"x\")"sv,
    "\"); os.exit() --"sv,
    "Console\0"sv,
    "Workspace\u00A0"sv,
    "\\\\\"\"\\"sv,
    "\xC0\x80"sv,
    "\xF4\x90\x80\x80"sv,
};
static_assert(kWords.size() <= 64);

// Attribute, action and write names.
constexpr std::array kNames{
    "AXTitle"sv,    "AXRole"sv,    "AXValue"sv,    "AXSize"sv,  "AXChildren"sv,
    "AXWindows"sv,  "AXMenuBar"sv, "AXFocused"sv,  "AXPress"sv, "AXRaise"sv,
    "AXPosition"sv, "AXFocusedUIElement"sv,
};

// Failure codes of the accessibility service, and two plain ones.
constexpr std::array<platform::ResultCode, 7> kCodes{-25205, -25204, -25212, -25200, -25211, 1, -1};

// A number's place here is its tag. Writer::number matches entries by their bits, which is why
// both zeros and both signs of NaN can have places of their own.
const std::array<double, 16> kNumbers{
    0.0,
    22.0,
    300.0,
    640.0,
    -1.0,
    -22.0,
    std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    -0.0,
    0.5,
    1e-300,
    1e300,
    std::numeric_limits<double>::max(),
    std::numeric_limits<double>::denorm_min(),
    -std::numeric_limits<double>::quiet_NaN(),
};

// For text, tags below 0x80 name a whole word, 0x80 to 0xBF a word that starts a longer text, and
// 0xC0 up a text spelled out. Numbers are split at the same two borders; names and codes only at
// the first.
constexpr std::uint8_t kLongFormA = 0x80;  // first tag of a second form
constexpr std::uint8_t kLongFormB = 0xC0;  // first tag of a third form

// The header byte: bit 0 untrusted, bits 1 and 2 the key event failure, bit 3 the script's
// existence. The first is stored inverted, so a zero byte, which an exhausted input also gives,
// means a trusted desktop.
constexpr std::uint8_t kUntrusted = 1U << 0;
constexpr int kKeyFailureShift = 1;
constexpr std::uint8_t kScriptExists = 1U << 3;

constexpr std::uint8_t kHidden = 1U << 0;
constexpr std::uint8_t kHasMenuBar = 1U << 1;

// A reaction's flags: its cause (a press unless one of the first two) and its
// effect (showing unless one of the last two; focus wins over hide).
constexpr std::uint8_t kReadTrigger = 1U << 0;
constexpr std::uint8_t kHideEffect = 1U << 1;
// Cause and effect bits alternate: bits 0 and 2 give the cause, 1 and 3 the effect. If both cause
// bits are set, the decoder takes the read.
constexpr std::uint8_t kWriteTrigger = 1U << 2;
constexpr std::uint8_t kFocusEffect = 1U << 3;

// The low three bits say where the bundle identifier comes from: 0 none, 1 to 3 kResolveId, 4 and
// 5 kLiteId, 6 and 7 a text that follows the flags.
constexpr std::uint8_t kIdentifierMask = 0x07;
constexpr std::uint8_t kHasUrl = 1U << 3;
constexpr std::uint8_t kHasElement = 1U << 4;

// The order is part of the format. The decoder takes a byte modulo kValueTags, so a new tag also
// changes what bytes of 8 and above decode to, and the decoder's default case, now kPoint alone,
// would swallow it.
enum ValueTag : std::uint8_t { kNone, kText, kNumber, kBoolean, kList, kElement, kSize, kPoint, kValueTags };

// Does not count the launcher's script, which has its own header bit.
constexpr std::size_t kMaxExtraPaths = 2;
constexpr std::size_t kMaxProgrammed = 3;
constexpr double kSecondsStep = 20.0;  // reaction delays come in twentieths of a second

// Folds the sign into the lowest bit, so that numbers near zero stay small whatever their sign: 0,
// -1, 1, -2 become 0, 1, 2, 3. The right shift gives all ones for a negative value, which flips
// the other bits.
std::uint32_t zigzag(std::int32_t value) {
  return (static_cast<std::uint32_t>(value) << 1) ^ static_cast<std::uint32_t>(value >> 31);
}
// Undoes zigzag: for 3, the half is 1 and the low bit gives a mask of all ones, so the result is
// -2.
std::int32_t unzigzag(std::uint32_t value) {
  return static_cast<std::int32_t>(value >> 1) ^ -static_cast<std::int32_t>(value & 1U);
}

// A cursor over the input that only moves forward and never passes the end. Every method returns
// some value, so callers have no failure to handle.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t byte() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
  // Uses one byte whatever the limit: with most = 3, a byte of 7 gives 3. Once the input is used
  // up this gives 0, so loops over a count do not run on.
  std::size_t count(std::size_t most) { return byte() % (most + 1); }

  // Seven bits a byte, lowest first, with the top bit meaning that more follow: 300 is 600 after
  // zigzag, stored as D8 04. At most five bytes are taken; bits beyond the 32nd fall off.
  std::int32_t varint() {
    std::uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      const std::uint8_t next = byte();
      value |= static_cast<std::uint32_t>(next & 0x7F) << shift;
      if ((next & 0x80) == 0) break;
    }
    return unzigzag(value);
  }

  std::string literal() {
    const std::size_t length = byte();
    // Cuts the length to what is left, so a short input gives a shorter text, not one padded with
    // zeros. The subtraction cannot wrap, because at_ stays within the size.
    const std::size_t available = std::min(length, bytes_.size() - at_);
    std::string text(reinterpret_cast<const char*>(bytes_.data() + at_), available);
    at_ += available;
    return text;
  }

  // Example: 02 gives "Console", and 82 01 21 gives "Console!", the word at index 2 followed by a
  // literal of one byte. A tag beyond the table wraps round to its start.
  std::string text() {
    const std::uint8_t tag = byte();
    if (tag < kLongFormA) return std::string(kWords[tag % kWords.size()]);
    if (tag < kLongFormB) return std::string(kWords[(tag - kLongFormA) % kWords.size()]) + literal();
    return literal();
  }

  // From 0x80 up the tag says only that a text follows; text() then reads a tag of its own.
  std::string name() {
    const std::uint8_t tag = byte();
    return tag < kLongFormA ? std::string(kNames[tag % kNames.size()]) : text();
  }

  // Half of the tags mean success. Above them the tag is taken modulo 8: 0 to 6 pick a table entry
  // and 7, as in 0x87, announces a code written out as a varint.
  platform::ResultCode code() {
    const std::uint8_t tag = byte();
    if (tag < kLongFormA) return platform::kSuccess;
    const std::size_t index = (tag - kLongFormA) % (kCodes.size() + 1);
    return index < kCodes.size() ? kCodes[index] : varint();
  }

  // Three forms: a table entry, a whole number as a varint, or the eight raw bytes of a double,
  // lowest first, which can be any bit pattern, NaNs included.
  double number() {
    const std::uint8_t tag = byte();
    if (tag < kLongFormA) return kNumbers[tag % kNumbers.size()];
    if (tag < kLongFormB) return varint();
    std::uint64_t bits = 0;
    for (int shift = 0; shift < 64; shift += 8) bits |= static_cast<std::uint64_t>(byte()) << shift;
    return std::bit_cast<double>(bits);
  }

  // The count may equal nodeCount, one past the last node, so links to a missing node can occur:
  // with three nodes, n00 to n02, a byte of 3 gives n03.
  std::string reference(std::size_t nodeCount) { return nodeName(count(nodeCount)); }

  // `depth` is the number of lists around this value and bounds the recursion: at kMaxListDepth a
  // list comes out empty and no item count is read. With inList set the result is never empty,
  // which the list case relies on when it dereferences each item.
  std::optional<Value> value(std::size_t nodeCount, int depth, bool inList) {
    switch (byte() % kValueTags) {
      case kNone:
        // A list item is never missing; there, this tag is the common element.
        if (inList) return Value{ElementId{reference(nodeCount)}};
        return std::nullopt;
      case kText:
        return Value{text()};
      case kNumber:
        return Value{number()};
      case kBoolean:
        return Value{(byte() & 1U) != 0};
      case kList: {
        ListValue list;
        if (depth < kMaxListDepth) {
          const std::size_t items = count(kMaxListItems);
          for (std::size_t index = 0; index < items; ++index) {
            list.items.push_back(*value(nodeCount, depth + 1, true));
          }
        }
        return Value{std::move(list)};
      }
      case kElement:
        return Value{ElementId{reference(nodeCount)}};
      case kSize: {
        const double width = number();
        return Value{SizeValue{width, number()}};
      }
      default: {
        const double x = number();
        return Value{PointValue{x, number()}};
      }
    }
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// Parts whose flag is unset take no bytes: flags 0x11 mean kResolveId and an element, so only the
// pid and a reference follow.
RunningApplication readApplication(Reader& in, std::size_t nodeCount) {
  RunningApplication app;
  const std::uint8_t flags = in.byte();
  switch (flags & kIdentifierMask) {
    case 0:
      break;
    case 1: case 2: case 3:
      app.bundleIdentifier = std::string(kResolveId);
      break;
    case 4: case 5:
      app.bundleIdentifier = std::string(kLiteId);
      break;
    default:
      app.bundleIdentifier = in.text();
  }
  if ((flags & kHasUrl) != 0) app.bundleUrl = in.text();
  app.pid = in.varint();
  if ((flags & kHasElement) != 0) app.element = in.reference(nodeCount);
  return app;
}

Node readNode(Reader& in, std::size_t nodeCount) {
  Node node;
  const std::uint8_t flags = in.byte();
  node.hidden = (flags & kHidden) != 0;
  const std::size_t attributes = in.count(kMaxAttributes);
  for (std::size_t index = 0; index < attributes; ++index) {
    // Needs a statement of its own. In an assignment the right side is evaluated first, so a name
    // read inside the brackets would take its bytes after the code and value. A repeated name
    // replaces the earlier entry.
    std::string name = in.name();
    const platform::ResultCode code = in.code();
    node.attributes[std::move(name)] = ProgrammedRead{code, in.value(nodeCount, 0, false)};
  }
  // Links are not checked: they may repeat, form cycles or name a missing node.
  for (auto* links : {&node.children, &node.windows}) {
    const std::size_t count = in.count(kMaxLinks);
    for (std::size_t index = 0; index < count; ++index) links->push_back(in.reference(nodeCount));
  }
  if ((flags & kHasMenuBar) != 0) node.menuBar = in.reference(nodeCount);
  for (auto* codes : {&node.actions, &node.writes}) {
    const std::size_t count = in.count(kMaxProgrammed);
    for (std::size_t index = 0; index < count; ++index) {
      std::string name = in.name();
      (*codes)[std::move(name)] = in.code();
    }
  }
  return node;
}

}  // namespace

// 7 gives n07 and 12 gives n12. The sorting holds up to index 99, as n100 would sort before n11.
std::string nodeName(std::size_t index) {
  // Two digits, so that the names sort as their indexes do.
  const std::string digits = std::to_string(index);
  return (digits.size() < 2 ? "n0" : "n") + digits;
}

// Accepts any input, the empty one included: that gives a trusted desktop without applications,
// nodes or reactions. Bytes left over at the end are ignored.
Desktop desktopFromBytes(std::span<const std::uint8_t> bytes) {
  Reader in(bytes);
  Desktop desktop;
  const std::uint8_t header = in.byte();
  desktop.trusted = (header & kUntrusted) == 0;
  switch ((header >> kKeyFailureShift) & 3U) {
    case 1: desktop.keyEventFailure = KeyEventFailure::KeyDown; break;
    case 2: desktop.keyEventFailure = KeyEventFailure::KeyUp; break;
    default: desktop.keyEventFailure = KeyEventFailure::None;
  }
  // Comes before everything that holds a reference, though the nodes themselves follow later:
  // reference() folds its byte by this count.
  const std::size_t nodeCount = in.count(kMaxNodes);
  desktop.homeDirectory = in.text();
  // The script's path is derived from the home directory, so that must be read first. One bit thus
  // stands for a path that random bytes would hardly spell.
  if ((header & kScriptExists) != 0) desktop.existingPaths.insert(automation::scriptPath(desktop.homeDirectory, platform::macos::kScriptRelativePath));
  const std::size_t extraPaths = in.count(kMaxExtraPaths);
  for (std::size_t index = 0; index < extraPaths; ++index) desktop.existingPaths.insert(in.text());

  const std::size_t apps = in.count(kMaxApplications);
  for (std::size_t index = 0; index < apps; ++index) desktop.runningApplications.push_back(readApplication(in, nodeCount));
  for (std::size_t index = 0; index < nodeCount; ++index) desktop.nodes[nodeName(index)] = readNode(in, nodeCount);

  const std::size_t reactions = in.count(kMaxReactions);
  for (std::size_t index = 0; index < reactions; ++index) {
    Reaction reaction;
    const std::uint8_t flags = in.byte();
    reaction.source = in.reference(nodeCount);
    reaction.target = in.reference(nodeCount);
    reaction.afterLooks = in.byte();
    reaction.afterSeconds = in.byte() / kSecondsStep;
    // Only a read or a write is followed by an attribute name, and only a read by a count, which
    // is stored less one: bytes 0 to 255 mean 1 to 256 reads.
    if ((flags & kReadTrigger) != 0) {
      reaction.trigger = Reaction::Trigger::Read;
      reaction.attribute = in.name();
      reaction.afterReads = 1 + in.byte();
    } else if ((flags & kWriteTrigger) != 0) {
      reaction.trigger = Reaction::Trigger::Write;
      reaction.attribute = in.name();
    }
    if ((flags & kFocusEffect) != 0) {
      reaction.effect = Reaction::Effect::Focus;
    } else if ((flags & kHideEffect) != 0) {
      reaction.effect = Reaction::Effect::Hide;
    }
    desktop.reactions.push_back(std::move(reaction));
  }
  return desktop;
}

// ---- The encoder: the decoder's reader, run backwards.

namespace {

class Writer {
 public:
  // Numbers the nodes in the order desktop.nodes yields them, since the format has no room for
  // names. A node called "resolve" that comes first is decoded as n00, with the references to it
  // renamed alike.
  explicit Writer(const Desktop& desktop) {
    std::size_t index = 0;
    for (const auto& [name, unused] : desktop.nodes) indexes_[name] = index++;
    nodeCount_ = index;
    if (nodeCount_ > kMaxNodes) throw NotEncodable("more than " + std::to_string(kMaxNodes) + " nodes");
  }

  std::vector<std::uint8_t> bytes;

  // Takes a wide type so that a value that does not fit is refused here and not cut to eight bits
  // on the way in.
  void byte(std::size_t value) {
    if (value > 0xFF) throw NotEncodable("a byte out of range");
    bytes.push_back(static_cast<std::uint8_t>(value));
  }
  // Must refuse what is over the limit, because the decoder folds it: 5 with a limit of 3 would be
  // read back as 1.
  void count(std::size_t value, std::size_t most, const char* what) {
    if (value > most) throw NotEncodable(std::string("too many ") + what);
    byte(value);
  }
  // The counterpart of Reader::varint. Values from -64 to 63 take one byte.
  void varint(std::int32_t value) {
    std::uint32_t rest = zigzag(value);
    while (rest >= 0x80) {
      byte((rest & 0x7F) | 0x80);
      rest >>= 7;
    }
    byte(rest);
  }
  void literal(std::string_view text) {
    if (text.size() > kMaxTextBytes) throw NotEncodable("a text longer than " + std::to_string(kMaxTextBytes) + " bytes");
    byte(text.size());
    // Without the cast, a byte of 0x80 or more could be a negative char, turn into a huge size_t
    // and be refused by byte().
    for (char c : text) byte(static_cast<unsigned char>(c));
  }
  // Prefers a whole word, then the longest word the text starts with, then the plain literal.
  // "Console 2" starts with both "Console" and "Console ", so the longer, index 20, wins: 94 01
  // 32. The length limit applies only to the part after the word.
  void text(std::string_view text) {
    std::size_t longestPrefix = kWords.size();
    for (std::size_t index = 0; index < kWords.size(); ++index) {
      if (kWords[index] == text) return byte(index);
      if (text.starts_with(kWords[index]) &&
          (longestPrefix == kWords.size() || kWords[index].size() > kWords[longestPrefix].size())) {
        longestPrefix = index;
      }
    }
    // The empty word starts every text, so it is what remains when no other fits; the plain form
    // is used then.
    if (longestPrefix < kWords.size() && !kWords[longestPrefix].empty()) {
      byte(kLongFormA + longestPrefix);
      return literal(text.substr(kWords[longestPrefix].size()));
    }
    byte(kLongFormB);
    literal(text);
  }
  void name(std::string_view name) {
    for (std::size_t index = 0; index < kNames.size(); ++index) {
      if (kNames[index] == name) return byte(index);
    }
    byte(kLongFormA);
    text(name);
  }
  void code(platform::ResultCode code) {
    if (code == platform::kSuccess) return byte(0);
    for (std::size_t index = 0; index < kCodes.size(); ++index) {
      if (kCodes[index] == code) return byte(kLongFormA + index);
    }
    // This is 0x87, the one tag this Writer uses for a code outside the table.
    byte(kLongFormA + kCodes.size());
    varint(code);
  }
  void number(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // Compares bits, not values: with ==, a NaN would match nothing and -0.0 would be taken for
    // 0.0.
    for (std::size_t index = 0; index < kNumbers.size(); ++index) {
      if (std::bit_cast<std::uint64_t>(kNumbers[index]) == bits) return byte(index);
    }
    // The range is tested before the cast, which is undefined for a double outside int32. 678.0
    // passes and becomes a varint; 2.5 fails and takes a tag and eight bytes.
    if (std::isfinite(value) && value == std::trunc(value) && value >= std::numeric_limits<std::int32_t>::min() &&
        value <= std::numeric_limits<std::int32_t>::max() && !(value == 0 && std::signbit(value))) {
      byte(kLongFormA);
      return varint(static_cast<std::int32_t>(value));
    }
    byte(kLongFormB);
    for (int shift = 0; shift < 64; shift += 8) byte((bits >> shift) & 0xFF);
  }
  // A link to a node that is not there becomes nodeCount_, which decodes to a missing node again,
  // though under another name.
  void reference(const std::string& node) {
    const auto found = indexes_.find(node);
    byte(found == indexes_.end() ? nodeCount_ : found->second);
  }
  // Writes a tag, then the content. The comma operators below keep that order, since the left side
  // is finished before the right begins.
  void value(const std::optional<Value>& value, int depth, bool inList) {
    if (!value) {
      if (inList) throw NotEncodable("a missing list item");
      return byte(kNone);
    }
    std::visit(
        [&](const auto& content) {
          using T = std::decay_t<decltype(content)>;
          if constexpr (std::is_same_v<T, std::string>) {
            byte(kText), text(content);
          } else if constexpr (std::is_same_v<T, double>) {
            byte(kNumber), number(content);
          } else if constexpr (std::is_same_v<T, bool>) {
            byte(kBoolean), byte(content ? 1 : 0);
          } else if constexpr (std::is_same_v<T, ListValue>) {
            // Refuses even an empty list here: the decoder reads no item count at this depth, so
            // the one written would be taken for the next field.
            if (depth >= kMaxListDepth) throw NotEncodable("lists nested too deep");
            byte(kList), count(content.items.size(), kMaxListItems, "list items");
            // `this->` is needed because the parameter `value` hides the method.
            for (const Value& item : content.items) this->value(item, depth + 1, true);
          } else if constexpr (std::is_same_v<T, ElementId>) {
            byte(kElement), reference(content.node);
          } else if constexpr (std::is_same_v<T, SizeValue>) {
            byte(kSize), number(content.width), number(content.height);
          } else {
            byte(kPoint), number(content.x), number(content.y);
          }
        },
        value->content);
  }

  [[nodiscard]] std::size_t nodeCount() const { return nodeCount_; }

 private:
  std::map<std::string, std::size_t> indexes_;
  std::size_t nodeCount_ = 0;
};

}  // namespace

// Throws NotEncodable instead of writing something that would decode differently, except for node
// names, which are replaced by numbers. Flag bytes come out in one fixed form, so decoding and
// encoding again can change the bytes but not the desktop they describe.
std::vector<std::uint8_t> bytesFromDesktop(const Desktop& desktop) {
  Writer out(desktop);
  const std::string script = automation::scriptPath(desktop.homeDirectory, platform::macos::kScriptRelativePath);
  std::vector<std::string> extraPaths;
  for (const std::string& path : desktop.existingPaths) {
    // The script's path is left out here, as the header bit covers it; listed too, it would use up
    // one of the few extra places.
    if (path != script) extraPaths.push_back(path);
  }

  std::size_t header = desktop.trusted ? 0 : kUntrusted;
  if (desktop.keyEventFailure == KeyEventFailure::KeyDown) header |= 1U << kKeyFailureShift;
  if (desktop.keyEventFailure == KeyEventFailure::KeyUp) header |= 2U << kKeyFailureShift;
  if (desktop.existingPaths.contains(script)) header |= kScriptExists;
  out.byte(header);
  out.byte(out.nodeCount());
  out.text(desktop.homeDirectory);
  out.count(extraPaths.size(), kMaxExtraPaths, "existing paths");
  for (const std::string& path : extraPaths) out.text(path);

  out.count(desktop.runningApplications.size(), kMaxApplications, "running applications");
  for (const RunningApplication& app : desktop.runningApplications) {
    // Uses one value of each identifier range, so an application decoded from 3 is written as 1.
    std::size_t flags = 0;
    if (!app.bundleIdentifier) {
      flags = 0;
    } else if (*app.bundleIdentifier == kResolveId) {
      flags = 1;
    } else if (*app.bundleIdentifier == kLiteId) {
      flags = 4;
    } else {
      flags = 6;
    }
    if (app.bundleUrl) flags |= kHasUrl;
    if (app.element) flags |= kHasElement;
    out.byte(flags);
    if ((flags & kIdentifierMask) == 6) out.text(*app.bundleIdentifier);
    if (app.bundleUrl) out.text(*app.bundleUrl);
    out.varint(app.pid);
    if (app.element) out.reference(*app.element);
  }

  // Must go through the nodes in the same order as the Writer's constructor did, because a node's
  // place here is the index that references use.
  for (const auto& [unused, node] : desktop.nodes) {
    out.byte((node.hidden ? kHidden : 0) | (node.menuBar ? kHasMenuBar : 0));
    out.count(node.attributes.size(), kMaxAttributes, "attributes");
    for (const auto& [name, read] : node.attributes) {
      out.name(name);
      out.code(read.code);
      out.value(read.value, 0, false);
    }
    for (const auto* links : {&node.children, &node.windows}) {
      out.count(links->size(), kMaxLinks, "children or windows");
      for (const std::string& link : *links) out.reference(link);
    }
    if (node.menuBar) out.reference(*node.menuBar);
    for (const auto* codes : {&node.actions, &node.writes}) {
      out.count(codes->size(), kMaxProgrammed, "programmed actions or writes");
      for (const auto& [name, code] : *codes) out.name(name), out.code(code);
    }
  }

  out.count(desktop.reactions.size(), kMaxReactions, "reactions");
  for (const Reaction& reaction : desktop.reactions) {
    const bool read = reaction.trigger == Reaction::Trigger::Read;
    const bool write = reaction.trigger == Reaction::Trigger::Write;
    out.byte((read ? kReadTrigger : 0) | (write ? kWriteTrigger : 0) |
             (reaction.effect == Reaction::Effect::Hide ? kHideEffect : 0) |
             (reaction.effect == Reaction::Effect::Focus ? kFocusEffect : 0));
    out.reference(reaction.source);
    out.reference(reaction.target);
    // Checked before the cast, which would turn a negative number into a huge one.
    if (reaction.afterLooks < 0 || reaction.afterLooks > 0xFF) throw NotEncodable("a reaction's looks out of range");
    out.byte(static_cast<std::size_t>(reaction.afterLooks));
    const double steps = reaction.afterSeconds * kSecondsStep;
    // 0.25 s is 5 steps and passes; 0.03 s is 0.6 of a step and is refused. The range test is
    // written as a negation so that a NaN, which fails every comparison, is refused too.
    if (!(steps >= 0 && steps <= 0xFF) || steps != std::round(steps)) {
      throw NotEncodable("a reaction's delay is not a twentieth of a second up to 12.75 s");
    }
    out.byte(static_cast<std::size_t>(steps));
    if (write) out.name(reaction.attribute);
    if (read) {
      out.name(reaction.attribute);
      if (reaction.afterReads < 1 || reaction.afterReads > 0x100) throw NotEncodable("a reaction's reads out of range");
      out.byte(static_cast<std::size_t>(reaction.afterReads - 1));
    }
  }
  // `bytes` is a member of a local and not a local itself, so without the move it would be copied.
  return std::move(out.bytes);
}

}  // namespace telmon::fuzzing
