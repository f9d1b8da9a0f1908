#pragma once

namespace telmon::stand_in {

// Keeps this program off the accessibility bus although the bus runs, as a
// Resolve that was started while accessibility was off. Call before the
// QApplication exists.
void keepOffAccessibilityBus();

}  // namespace telmon::stand_in
