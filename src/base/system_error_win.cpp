#include <windows.h>

#include "base/system_error.hpp"
#include "base/text.hpp"
#include "base/wide_text.hpp"

namespace vandrel {

Error SystemError(const std::string& what) {
  const DWORD code = GetLastError();  // before anything else can change it
  return NewError(what + ": " + SystemReason(static_cast<int>(code)));
}

std::string SystemReason(int code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // The system's text ends in a full stop and a line break.
  std::string reason = length != 0 ? TrimSpace(Utf8FromWide(std::wstring_view(text, length))) : "";
  if (text != nullptr) LocalFree(text);
  if (reason.empty()) reason = "error " + std::to_string(code);
  return reason;
}

}  // namespace vandrel
