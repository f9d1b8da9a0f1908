// Running a program on Windows: CreateProcessW with a command line quoted as
// the C run-time splits it back into argv, standard output and error to
// files, and an environment block of the test's own.

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>

#include "platform/utf_conversion.hpp"
#include "platform/windows/win32/win32_handle.hpp"
#include "support/program_run.hpp"

namespace telmon::testing {

namespace {

using platform::windows_desktop::UniqueHandle;

// wchar_t holds 16 bits on Windows, so the UTF-16 units are copied one for one and surrogate pairs
// stay intact.
std::wstring widen(const std::string& text) {
  const std::vector<std::uint16_t> units = platform::utf8ToUtf16(text);
  return {units.begin(), units.end()};
}

// One argument as the C run-time reads it back: quoted, backslashes doubled
// only where a quote follows them.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
  // Quoting even plain arguments keeps an empty one alive as "" instead of letting it vanish from
  // argv.
  line.push_back(L'"');
  std::size_t backslashes = 0;
  for (const wchar_t character : argument) {
    // Backslashes are held back until the next character shows whether they must be doubled.
    if (character == L'\\') {
      ++backslashes;
      continue;
    }
    // With one backslash pending, a quote gets 2 * 1 + 1 = 3 backslashes before it, while a letter
    // gets just the one.
    line.append(character == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line.push_back(character);
  }
  line.append(2 * backslashes, L'\\');
  line.push_back(L'"');
}

// A quoted argument is at least two characters long, so a non-empty line reliably means that a
// separating space is due.
std::wstring commandLine(const std::vector<std::string>& arguments) {
  std::wstring line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line.push_back(L' ');
    appendQuoted(line, widen(argument));
  }
  return line;
}

std::wstring upper(std::wstring_view text) {
  std::wstring result(text);
  std::transform(result.begin(), result.end(), result.begin(), [](wchar_t c) { return std::towupper(c); });
  return result;
}

// Names are case-insensitive on Windows.
bool names(std::wstring_view entry, std::wstring_view name) {
  // Only the entry is converted, so `name` must be passed in upper case. The length test comes
  // first to keep the index of '=' in range.
  return entry.size() > name.size() && entry[name.size()] == L'=' && upper(entry.substr(0, name.size())) == name;
}

// The test's environment without TELMON_SIMULATED_DESKTOP, plus `scenario`,
// sorted by name as CreateProcessW asks of a block handed to it.
std::wstring environmentBlock(const std::optional<std::string>& scenario) {
  std::vector<std::wstring> entries;
  if (wchar_t* block = ::GetEnvironmentStringsW()) {
    // Each string ends in a NUL, and an empty string marks the end of the block.
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
      // An inherited setting is dropped whatever its case, so the program sees the given scenario
      // or none.
      if (!names(entry, L"TELMON_SIMULATED_DESKTOP")) entries.emplace_back(entry);
    }
    ::FreeEnvironmentStringsW(block);
  }
  if (scenario) entries.push_back(L"TELMON_SIMULATED_DESKTOP=" + widen(*scenario));
  // The search for '=' starts at 1 because Windows keeps entries such as "=C:=C:\dir", whose names
  // begin with that sign.
  std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
    return upper(a.substr(0, a.find(L'=', 1))) < upper(b.substr(0, b.find(L'=', 1)));
  });
  std::wstring result;
  for (const std::wstring& entry : entries) result.append(entry).push_back(L'\0');
  // This extra NUL ends the block after the last entry's own.
  result.push_back(L'\0');
  return result;
}

// The handle must be inheritable for the started program to write to it. CREATE_ALWAYS empties a
// file left under the same name.
UniqueHandle inheritableOutputFile(const std::string& path) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return UniqueHandle(::CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Drops a CR only directly before an LF: "a\r\n" becomes "a\n", while a lone CR stays.
std::string withUnixLineEnds(std::string text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) result.push_back(text[i]);
  }
  return result;
}

}  // namespace

int currentProcessId() { return static_cast<int>(::GetCurrentProcessId()); }

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::optional<std::string>& scenario) {
  const std::string out = temporaryFile("program.out");
  const std::string err = temporaryFile("program.err");
  ProgramRun run;
  {
    // The block closes this process's handles before the files are read back and removed.
    UniqueHandle outFile = inheritableOutputFile(out);
    UniqueHandle errFile = inheritableOutputFile(err);
    if (!outFile || !errFile) {
      run.standardError = "cannot create " + out + " or " + err;
      return run;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outFile.get();
    startup.hStdError = errFile.get();
    // CreateProcessW may modify the command line, so it needs a writable buffer rather than a
    // constant string.
    std::wstring line = commandLine(arguments);
    std::wstring environment = environmentBlock(scenario);
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(widen(program).c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                          environment.data(), nullptr, &startup, &started)) {
      run.standardError = "cannot start " + program + ": error " + std::to_string(::GetLastError());
      return run;
    }
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);
    DWORD exitCode = 0;
    // There is no time limit: a program that never ends holds up the test. If waiting or reading
    // the code fails, the status stays -1.
    if (::WaitForSingleObject(process.get(), INFINITE) == WAIT_OBJECT_0 &&
        ::GetExitCodeProcess(process.get(), &exitCode)) {
      run.status = static_cast<int>(exitCode);
    }
  }
  run.standardOutput = withUnixLineEnds(readWholeFile(out));
  run.standardError = withUnixLineEnds(readWholeFile(err));
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

}  // namespace telmon::testing
