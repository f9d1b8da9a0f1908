#include "shell/parent_console.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <array>
#include <cstdio>

namespace telmon::shell {

namespace {

// Whether the stream was handed a handle of its own that works: a file, a
// pipe, or a device other than a console (NUL). A console's handle is not
// one: a GUI process is attached to no console, so it cannot write to it.
bool handedItsOwn(DWORD stream) {
  const HANDLE handle = ::GetStdHandle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK:
    case FILE_TYPE_PIPE:
      return true;
    case FILE_TYPE_CHAR: {
      DWORD mode = 0;
      return ::GetConsoleMode(handle, &mode) == 0;
    }
    default:
      return false;
  }
}

// The streams the launcher writes; it reads nothing from its standard input.
struct OutputStream {
  DWORD handle;
  std::FILE* file;
  int descriptor;
  bool handed = false;
};

// Puts the console's output under the stream's standard descriptor, and the
// stream on it.
void reopenOnConsole(const OutputStream& stream) {
#if defined(_UCRT)
  static_cast<void>(std::freopen("CONOUT$", "w", stream.file));
#else
  // msvcrt marks a standard stream that started without a handle with the
  // descriptor -2, and Wine's msvcrt refuses to freopen such a stream; so
  // the descriptor is made the console's and the stream pointed back at it
  // (msvcrt's FILE is a plain structure), which every msvcrt honours.
  const int console = ::_open("CONOUT$", _O_WRONLY | _O_TEXT);
  if (console < 0) return;
  const bool moved = console == stream.descriptor || ::_dup2(console, stream.descriptor) == 0;
  if (console != stream.descriptor) ::_close(console);
  if (moved) stream.file->_file = stream.descriptor;
#endif
}

}  // namespace

ParentConsole::ParentConsole() {
  std::array streams{OutputStream{STD_OUTPUT_HANDLE, stdout, 1}, OutputStream{STD_ERROR_HANDLE, stderr, 2}};
  bool handedBoth = true;
  for (OutputStream& stream : streams) {
    stream.handed = handedItsOwn(stream.handle);
    handedBoth = handedBoth && stream.handed;
  }
  // Started by a process without a console (Explorer, Resolve) there is
  // nothing to attach to, and what the streams are given is lost, as it
  // would be in a console program started there. Wine attaches a GUI program
  // started from a console to it as it does a console program: then the
  // attachment fails (already attached) and the handles it gave work.
  if (handedBoth || !::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  attached_ = true;
  for (const OutputStream& stream : streams) {
    if (!stream.handed) reopenOnConsole(stream);
  }
}

ParentConsole::~ParentConsole() {
  if (!attached_) return;
  static_cast<void>(std::fflush(stdout));
  static_cast<void>(std::fflush(stderr));
  ::FreeConsole();
}

}  // namespace telmon::shell
