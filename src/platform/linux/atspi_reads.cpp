/*
 * Makes the accessibility calls through libatspi, one object at a time, and returns plain values
 * in place of the library's types. Each function passes `roundTrip` a lambda that makes a single
 * libatspi call, marked as addressed to the application. The lambda turns the library's own
 * failure value, such as a null string or an invalid role, into an empty result, and takes care of
 * whatever memory the call returned.
 */
#include "platform/linux/atspi_reads.hpp"

namespace telmon::platform::linux_desktop::atspi_reads {

namespace {

// A yes/no call as a round-trip result: empty on "no".
std::optional<bool> succeeded(gboolean answer) { return answer ? std::optional<bool>(true) : std::nullopt; }

}  // namespace

std::optional<AtspiRole> role(BusCalls& bus, AtspiAccessible* accessible) {
  return bus.roundTrip(Peer::Application, [accessible](GError** error) -> std::optional<AtspiRole> {
    const AtspiRole role = atspi_accessible_get_role(accessible, error);
    if (role == ATSPI_ROLE_INVALID) return std::nullopt;
    return role;
  });
}

std::optional<std::string> name(BusCalls& bus, AtspiAccessible* accessible) {
  return bus.roundTrip(Peer::Application, [accessible](GError** error) -> std::optional<std::string> {
    const GCharsOwner name(atspi_accessible_get_name(accessible, error));
    // Null means there was no answer; an empty name is still a result.
    if (name.get() == nullptr) return std::nullopt;
    return name.str();
  });
}

// This libatspi call is made without an error slot, so a failure has to be recognised from the set
// itself. The caller gets an empty reference then and must test it before use.
GObjectRef<AtspiStateSet> states(BusCalls& bus, AtspiAccessible* accessible) {
  return bus.roundTrip(Peer::Application, [accessible](GError**) {
    auto set = GObjectRef<AtspiStateSet>::adopt(atspi_accessible_get_state_set(accessible));
    // libatspi's answer when there was no answer, or the object is gone.
    if (set && atspi_state_set_contains(set.get(), ATSPI_STATE_DEFUNCT)) set.reset();
    return set;
  });
}

std::optional<std::string> text(BusCalls& bus, AtspiAccessible* accessible) {
  // End offset -1: up to the end of the text, in one round trip.
  constexpr gint kToTheEnd = -1;
  return bus.roundTrip(Peer::Application, [accessible](GError** error) -> std::optional<std::string> {
    const GCharsOwner text(atspi_text_get_text(ATSPI_TEXT(accessible), 0, kToTheEnd, error));
    if (text.get() == nullptr) return std::nullopt;
    return text.str();
  });
}

std::optional<Size> screenSize(BusCalls& bus, AtspiAccessible* accessible) {
  return bus.roundTrip(Peer::Application, [accessible](GError** error) -> std::optional<Size> {
    AtspiRect* extents = atspi_component_get_extents(ATSPI_COMPONENT(accessible), ATSPI_COORD_TYPE_SCREEN, error);
    if (extents == nullptr) return std::nullopt;
    // Copies the two numbers out before the rectangle, which belongs to the caller of libatspi, is
    // freed.
    const Size size{static_cast<double>(extents->width), static_cast<double>(extents->height)};
    g_free(extents);
    // libatspi's rectangle when the call failed.
    if (size.width < 0 || size.height < 0) return std::nullopt;
    return size;
  });
}

// A refusal by the application and a failed call both come back as false, because `succeeded`
// turns "no" into an empty result.
bool doAction(BusCalls& bus, AtspiAccessible* accessible, int index) {
  return bus
      .roundTrip(Peer::Application,
                 [accessible, index](GError** error) {
                   return succeeded(atspi_action_do_action(ATSPI_ACTION(accessible), index, error));
                 })
      .has_value();
}

}  // namespace telmon::platform::linux_desktop::atspi_reads
