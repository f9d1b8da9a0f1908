/*
 * Parses each name into host and number and compares those, so names differing only in screen, or
 * in an empty versus "unix" host, match.
 */
#include "platform/linux/session/display_name.hpp"

#include <charconv>
#include <optional>

namespace telmon::platform::linux_desktop {

namespace {

struct DisplayAddress {
  std::string_view host;  // "" for the local socket
  unsigned number = 0;

  bool operator==(const DisplayAddress&) const = default;
};

bool isDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Splitting at the last colon leaves earlier ones in the host: "unix:10.2" gives an empty host and
// number 10. The screen is dropped but must still be digits. The host views the caller's
// characters.
std::optional<DisplayAddress> parse(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  DisplayAddress address;
  address.host = name.substr(0, colon);
  if (address.host == "unix") address.host = {};
  std::string_view rest = name.substr(colon + 1);
  const std::size_t dot = rest.find('.');
  if (dot != std::string_view::npos) {
    if (!isDigits(rest.substr(dot + 1))) return std::nullopt;
    rest = rest.substr(0, dot);
  }
  if (!isDigits(rest)) return std::nullopt;
  // Digits alone can still overflow unsigned, which is reported as an error.
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), address.number);
  if (error != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
  return address;
}

}  // namespace

bool sameDisplay(std::string_view first, std::string_view second) {
  const std::optional<DisplayAddress> a = parse(first);
  // Two unparsable names would compare equal as empty optionals, hence the check on a.
  return a && a == parse(second);
}

}  // namespace telmon::platform::linux_desktop
