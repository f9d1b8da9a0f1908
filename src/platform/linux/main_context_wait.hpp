#pragma once
// The launcher's pause: the GLib main context runs (the accessibility bus's
// messages and any toolkit's events are handled) until the whole interval has
// passed by the monotonic clock, and not much longer: the launcher's own time
// is measured as what a launch takes beyond its pauses.

#include <glib.h>

namespace telmon::platform::linux_desktop {

// Returns at once for an interval that is not positive (NaN included).
void runMainContextFor(GMainContext* context, double seconds);

}  // namespace telmon::platform::linux_desktop
