#pragma once
// Escaping a value as one path segment, so that a name holding "/" keeps the path's segments.

#include <string>
#include <string_view>

namespace vandrel {

// Letters, digits and "-_.~$&+:=@" stay; every other byte becomes "%XX" in upper case.
std::string PathEscape(std::string_view segment);

}  // namespace vandrel
