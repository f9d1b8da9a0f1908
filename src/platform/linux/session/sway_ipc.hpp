#pragma once
// sway's IPC, the protocol of i3: over the Unix socket named by SWAYSOCK,
// each message is "i3-ipc", the payload's length and the message type (both
// 32-bit integers in the machine's own byte order), then the payload. sway
// answers an X11 activation request (_NET_ACTIVE_WINDOW) by marking the
// window urgent only; asked over its IPC, it focuses the window.

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace telmon::platform::linux_desktop {

inline constexpr std::uint32_t kSwayRunCommand = 0;
inline constexpr std::size_t kSwayHeaderSize = 14;

// The bytes of one message.
std::string swayMessage(std::uint32_t type, std::string_view payload);

// The payload length a reply's header announces, when the header is one of
// that type; nothing for anything else (another magic, another type, a
// length beyond any reply sway gives to a command).
std::optional<std::uint32_t> swayReplyLength(std::span<const char, kSwayHeaderSize> header, std::uint32_t type);

// Whether a RUN_COMMAND reply says that every command succeeded: a JSON array
// of objects each with "success": true. Anything else is a refusal.
bool swayCommandsSucceeded(std::string_view payload);

// The command that focuses an Xwayland window by its X window id.
std::string swayFocusCommand(Window window);

// Runs one command through the socket: true when sway says it succeeded. The
// peer must be a process of this user; each step waits at most `timeout`.
// False on every failure (no socket, another user's, no answer in time, a
// malformed or refusing reply).
bool runSwayCommand(const std::filesystem::path& socket, std::string_view command,
                    std::chrono::milliseconds timeout);

}  // namespace telmon::platform::linux_desktop
