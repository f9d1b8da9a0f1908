#pragma once
// The launcher's pause: nothing to handle meanwhile (the launcher's bus
// connection subscribes to nothing, and X events are read only when asked
// for), so the process sleeps until the whole interval has passed by the
// monotonic clock, and not much longer: the launcher's own time is measured
// as what a launch takes beyond its pauses.

namespace telmon::platform::linux_desktop {

// Returns at once for an interval that is not positive (NaN included); an
// absurd one waits a day, not an overflowed clock's idea of time.
void pauseFor(double seconds);

}  // namespace telmon::platform::linux_desktop
