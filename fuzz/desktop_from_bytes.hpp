#pragma once
// A simulated desktop made from arbitrary bytes, and back. Every byte string
// decodes to some desktop, bounded in size so that one launch on it stays
// quick; running out of bytes reads as zeros. The encoder writes the bytes a
// given desktop decodes from, so the example scenarios can seed the fuzzer.
//
// Layout, in order (a "count up to N" is one byte modulo N + 1):
//   header byte: bit 0 untrusted, bits 1-2 key-event failure (1 key down,
//     2 key up), bit 3 the plug-in script exists under the home directory
//   node count (up to kMaxNodes); nodes are named "n00", "n01", ...
//   home directory (text); extra existing paths (count up to 2, texts)
//   running applications (count up to kMaxApplications), each:
//     flags: bits 0-2 bundle identifier (0 none, 1-3 Resolve, 4-5 Resolve
//     Lite, 6-7 a text follows), bit 3 a URL text follows, bit 4 an element
//     reference follows; then the texts, the pid (varint), the reference
//   nodes, each:
//     flags: bit 0 hidden, bit 1 a menu-bar reference follows
//     attributes (count up to kMaxAttributes): name, result code, value or none
//     children, windows (counts up to kMaxLinks): references
//     the menu-bar reference; actions, writes (counts up to 3): name, code
//   reactions (count up to kMaxReactions), each:
//     flags: bit 0 started by reads (else by a press), bit 1 hides (else shows)
//     source and target references, looks (one byte), seconds (one byte, in
//     twentieths); for reads, the attribute's name and the read that starts
//     it (one byte, plus one)
// A reference is one byte modulo (node count + 1): the last one names a node
// that does not exist. Texts, names, numbers, result codes and values have
// short forms for the words and numbers the launcher cares about, and long
// forms for anything else (see the .cpp).

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/simulated/desktop.hpp"

namespace telmon::fuzzing {

inline constexpr std::size_t kMaxNodes = 32;  // names keep two digits
inline constexpr std::size_t kMaxApplications = 6;
inline constexpr std::size_t kMaxAttributes = 6;
inline constexpr std::size_t kMaxLinks = 8;
inline constexpr std::size_t kMaxListItems = 6;
inline constexpr int kMaxListDepth = 2;
inline constexpr std::size_t kMaxReactions = 3;
inline constexpr std::size_t kMaxTextBytes = 255;

simulated::Desktop desktopFromBytes(std::span<const std::uint8_t> bytes);

// The node name the decoder gives the node at `index`.
std::string nodeName(std::size_t index);

// Thrown by the encoder for a desktop the byte format cannot hold.
class NotEncodable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bytes that decode to the same desktop, up to the names of its nodes (taken
// in the desktop's order and renamed "n00", "n01", ...).
std::vector<std::uint8_t> bytesFromDesktop(const simulated::Desktop& desktop);

}  // namespace telmon::fuzzing
