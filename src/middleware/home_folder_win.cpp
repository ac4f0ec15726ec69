#include <windows.h>

#include <userenv.h>

#include <string>

#include "base/path_text.hpp"
#include "base/system_error.hpp"
#include "middleware/home_folder.hpp"

namespace middleware {

namespace {

// The profile folder Windows keeps for the user the process runs as: what USERPROFILE names in
// every session Windows starts, for a process started without it.
std::pair<std::string, vandrel::Error> ProfileOfProcessUser() {
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) {
    return {"", vandrel::SystemError("USERPROFILE is not set and the process's user cannot be read")};
  }
  DWORD size = 0;
  GetUserProfileDirectoryW(token, nullptr, &size);
  std::wstring folder(size, L'\0');
  const bool read = size > 0 && GetUserProfileDirectoryW(token, folder.data(), &size) != 0;
  const DWORD cause = GetLastError();
  CloseHandle(token);
  if (!read) {
    SetLastError(cause);
    return {"", vandrel::SystemError("USERPROFILE is not set and the system names no profile folder")};
  }
  folder.resize(folder.find(L'\0'));
  return {vandrel::Utf8FromPath(folder), {}};
}

}  // namespace

std::pair<std::string, vandrel::Error> UserHomeDir(const utils::EnvLookup& env) {
  std::string profile = env ? env("USERPROFILE") : "";
  if (!profile.empty()) return {profile, {}};
  return ProfileOfProcessUser();
}

}  // namespace middleware
