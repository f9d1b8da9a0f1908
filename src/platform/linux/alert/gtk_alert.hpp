#pragma once
// The failure alert on a Linux desktop: a GTK 3 message dialog. It lives in a
// shared library of its own (libtelmon-gtk-alert.so) that the launcher loads
// only when an alert is due: GTK and the libraries it brings take longer to
// load than a whole launch's own work, and a launch that succeeds needs none
// of them.

extern "C" {

// Shows a modal dialog titled `messageText`, whose primary text is
// `messageText` and secondary text `informativeText`, with the one button
// `buttonTitle`, in front of every other window, and returns once it is
// dismissed: true. False, showing nothing, when no display can be opened.
bool telmon_run_gtk_alert(const char* messageText, const char* informativeText, const char* buttonTitle);

}
