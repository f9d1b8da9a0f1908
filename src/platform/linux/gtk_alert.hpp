#pragma once
// The failure alert on a Linux desktop: a GTK 3 message dialog.

#include <string_view>

namespace telmon::platform::linux_desktop {

// Shows a modal dialog titled `messageText`, whose primary text is
// `messageText` and secondary text `informativeText`, with the one button
// `buttonTitle`, in front of every other window, and returns once it is
// dismissed. GTK is started here, not before: a launch that succeeds never
// pays for it. When no display can be opened there is nowhere to show the
// dialog: the text goes to standard error instead.
void runGtkAlert(std::string_view messageText, std::string_view informativeText, std::string_view buttonTitle);

}  // namespace telmon::platform::linux_desktop
