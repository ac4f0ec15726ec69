/*
 * Converts between UTF-16 and UTF-8 with two system calls each way: the first, given no buffer,
 * returns the length needed, and the second fills a string of that length.
 */
#include <windows.h>

#include "base/wide_text.hpp"

namespace vandrel {

std::string Utf8FromWide(std::wstring_view wide) {
  // The system call refuses a length of zero, so empty text is answered here.
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

}  // namespace vandrel
