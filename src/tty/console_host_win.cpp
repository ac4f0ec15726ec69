#include <windows.h>
#include <tlhelp32.h>

#include <cwchar>
#include <string>

#include "tty/console_host.hpp"
#include "tty/console_host_win.hpp"

namespace tty {

namespace {

// Closes a handle when it goes out of scope.
struct OwnedHandle {
  HANDLE handle = INVALID_HANDLE_VALUE;
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE h) : handle(h) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  bool Valid() const { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
};

// cmd prints "CMD" for this line, PowerShell "PowerShell"; the system runs it as "cmd /C <probe>".
constexpr wchar_t kShellProbe[] = L"\"(dir 2>&1 *`|echo CMD);&<# rem #>echo PowerShell\"";

// The system's own cmd.exe, by its full path: a bare "cmd" is looked up in the current folder
// first, where anyone who can write there could place another program.
std::wstring SystemCmd() {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::wstring(folder, length) + L"\\cmd.exe";
}

// The process entry of `id` in `snapshot`; false when it is not there.
bool FindProcess(HANDLE snapshot, DWORD id, PROCESSENTRY32W& entry) {
  entry = PROCESSENTRY32W{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more != 0; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == id) return true;
  }
  return false;
}

// The image file name of the process that started this one; empty when it cannot be told (it
// has ended, say).
std::wstring ParentImage() {
  OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.Valid()) return {};
  PROCESSENTRY32W entry;
  if (!FindProcess(snapshot.handle, GetCurrentProcessId(), entry)) return {};
  if (!FindProcess(snapshot.handle, entry.th32ParentProcessID, entry)) return {};
  return entry.szExeFile;
}

}  // namespace

bool RunShellProbe(const std::wstring& cmd, std::string& output) {
  if (cmd.empty()) return false;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (CreatePipe(&readEnd, &writeEnd, &inheritable, 0) == 0) return false;
  OwnedHandle reader(readEnd);
  OwnedHandle writer(writeEnd);
  SetHandleInformation(reader.handle, HANDLE_FLAG_INHERIT, 0);
  OwnedHandle null(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inheritable, OPEN_EXISTING, 0, nullptr));
  if (!null.Valid()) return false;

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null.handle;
  startup.hStdOutput = writer.handle;
  startup.hStdError = null.handle;
  std::wstring line = L"cmd /C " + std::wstring(kShellProbe);
  PROCESS_INFORMATION process{};
  // A program without a console (started by a host that detached it) would otherwise give cmd a
  // console window of its own, shown on every run.
  if (CreateProcessW(cmd.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                     &process) == 0) {
    return false;
  }
  OwnedHandle child(process.hProcess);
  OwnedHandle thread(process.hThread);
  // The child holds its own copy: the pipe ends when cmd does.
  CloseHandle(writer.handle);
  writer.handle = INVALID_HANDLE_VALUE;

  char buffer[256];
  DWORD got = 0;
  while (ReadFile(reader.handle, buffer, sizeof(buffer), &got, nullptr) != 0 && got > 0) output.append(buffer, got);
  DWORD status = 1;
  if (WaitForSingleObject(child.handle, INFINITE) != WAIT_OBJECT_0 || GetExitCodeProcess(child.handle, &status) == 0) {
    return false;
  }
  return status == 0;
}

std::string ShellOfProbe(bool succeeded, std::string_view output) {
  if (!succeeded) return "unknown";
  return output.find("CMD") != std::string_view::npos ? "cmd" : "powershell";
}

bool AloneOnConsole(DWORD attachedProcesses) { return attachedProcesses == 1; }

bool IsFileManager(std::wstring_view parentImage) {
  const std::size_t slash = parentImage.find_last_of(L"\\/");
  const std::wstring name(slash == std::wstring_view::npos ? parentImage : parentImage.substr(slash + 1));
  return _wcsicmp(name.c_str(), L"explorer.exe") == 0;
}

std::string DetermineShell() {
  std::string output;
  const bool succeeded = RunShellProbe(SystemCmd(), output);
  return ShellOfProbe(succeeded, output);
}

// One entry is enough to learn the count: the call gives the number of processes even when the
// list does not fit. The list of every process is taken only for a program alone on its console.
bool StartedFromDesktop() {
  DWORD processes[1];
  return AloneOnConsole(GetConsoleProcessList(processes, 1)) && IsFileManager(ParentImage());
}

}  // namespace tty
