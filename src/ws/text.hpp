#pragma once
// Small text helpers of the handshake and the proxy settings.

#include <string>

namespace ws {

std::string Lower(std::string s);
// Without leading and trailing blanks and tabs.
std::string Trim(const std::string& s);

}  // namespace ws
