#pragma once
// Where the Windows adapter's facts differ from those the scenario files are
// written in (macOS's), in one place: the desktop the model presents to the
// Windows adapter, and the normalisation after which a launch's journal
// through the Windows adapter and through the simulated platform must be the
// same, line for line.
//
// The model presents a scenario desktop as Windows has it:
//   - a record whose bundle identifier is one of Resolve's (macOS facts) as
//     the process of executable "Resolve.exe"; any other identifier as the
//     executable's name, unchanged;
//   - the home directory H as the roaming application data folder
//     roamingFolderFor(H), "C:\<H's parts>\AppData\Roaming";
//   - the script, present at H's macOS script path, as present at the
//     roaming folder's Windows script path.
//
// Normalisation, of these items only:
//   simulated journal: no read of an application's AXMenuBar right after
//     the read of its AXWindows, which then listed no window (on Windows a
//     menu bar belongs to a window: with none listed there is nothing to
//     search, and no call); no "activation-policy" line (the Windows adapter has
//     no activation policy: a process without windows has no taskbar button);
//     no "create-application-element" line (Windows has no application
//     element: the process's windows are found through Win32);
//     no "bundle-identifier" or "process-identifier" lines (Windows gives a
//     process's executable and pid in one snapshot: reading them is no call);
//     no "create-key-event" lines (Windows presses Return whole, with nothing
//     made beforehand).
//   Windows journal: "home-directory", "file-exists" of the script, the
//     command text in "set ... AXValue" and the alert for UI Automation that
//     cannot be used are written back in the scenario's facts (H, its macOS
//     script path, the command for it, macOS's permission sentence); the
//     adapter's read of AXValue right after writing it (its read-back, also
//     after a write the desktop refused, which Qt answers S_OK) is left out.
//
// Desktops that cannot be compared: see notComparable().

#include <optional>
#include <string>
#include <vector>

#include "platform/simulated/desktop.hpp"
#include "platform/simulated/journal.hpp"

namespace telmon::windows_model {

std::string roamingFolderFor(const std::string& home);

simulated::Desktop windowsDesktop(const simulated::Desktop& scenario);

// Why a desktop's launch cannot be compared, or nothing when it can:
//   - a key event that cannot be made (keyEventFailure): macOS's
//     CGEventCreateKeyboardEvent can fail; Windows makes no event before it
//     presses Return;
//   - two running-application records with one pid: Windows has one process
//     a pid (the main window is the first record's);
//   - a home directory that is not valid UTF-8 or holds a NUL: Windows'
//     folders are UTF-16 strings, so the launcher's path could not be the
//     scenario's.
std::optional<std::string> notComparable(const simulated::Desktop& scenario);

// The desktop as Windows can have it, for generated desktops: key events
// made, one record a pid (the first), the home directory as valid UTF-8
// without NULs, an application element with a menu bar listing its windows
// without fail and one of them always (a window "menu-bar-window", not
// described, added where none is).
simulated::Desktop comparableDesktop(simulated::Desktop scenario);

std::vector<std::string> normalisedSimulatedJournal(const simulated::Journal& journal);
std::vector<std::string> normalisedWindowsJournal(const simulated::Journal& journal,
                                                  const simulated::Desktop& scenario);

}  // namespace telmon::windows_model
