#include <windows.h>
#include <tlhelp32.h>

#include <string>

#include "tty/console_host.hpp"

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

// cmd prints "CMD" for this line, PowerShell "PowerShell".
constexpr wchar_t kShellProbe[] = L"\"(dir 2>&1 *`|echo CMD);&<# rem #>echo PowerShell\"";

// The system's own cmd.exe, by its full path: a bare "cmd" is looked up in the current folder
// first, where anyone who can write there could place another program.
std::wstring SystemCmd() {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::wstring(folder, length) + L"\\cmd.exe";
}

// The probe's standard output; false when cmd cannot be run or fails.
bool RunShellProbe(std::string& output) {
  const std::wstring cmd = SystemCmd();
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
  if (CreateProcessW(cmd.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) == 0) {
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

// The process entry of `pid` in a snapshot of all processes.
bool FindProcess(HANDLE snapshot, DWORD pid, PROCESSENTRY32W& entry) {
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more != 0; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == pid) return true;
  }
  return false;
}

}  // namespace

std::string DetermineShell() {
  std::string output;
  if (!RunShellProbe(output)) return "unknown";
  return output.find("CMD") != std::string::npos ? "cmd" : "powershell";
}

// Started from the file manager, the program's parent is explorer.exe.
bool StartedFromDesktop() {
  OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.Valid()) return false;
  PROCESSENTRY32W self{};
  if (!FindProcess(snapshot.handle, GetCurrentProcessId(), self)) return false;
  PROCESSENTRY32W parent{};
  if (!FindProcess(snapshot.handle, self.th32ParentProcessID, parent)) return false;
  return _wcsicmp(parent.szExeFile, L"explorer.exe") == 0;
}

}  // namespace tty
