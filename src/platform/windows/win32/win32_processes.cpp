#include "platform/windows/win32/win32_processes.hpp"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>

#include "platform/windows/win32/win32_handle.hpp"

namespace telmon::platform::windows_desktop {

std::vector<ProcessEntry> runningProcesses() {
  std::vector<ProcessEntry> processes;
  const UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return processes;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
    processes.push_back({static_cast<ProcessId>(entry.th32ProcessID), entry.szExeFile});
  }
  // A snapshot lists processes in no documented order.
  std::sort(processes.begin(), processes.end(),
            [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
  return processes;
}

}  // namespace telmon::platform::windows_desktop
