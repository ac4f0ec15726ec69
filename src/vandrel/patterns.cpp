/*
 * Holds the shared compiled patterns and the helpers that test content types with them. Each
 * pattern is a local static, initialized once even when threads make the first call together.
 */
#include "vandrel/patterns.hpp"

namespace vandrel {

const re2::RE2& JsonCheck() {
  static const re2::RE2 pattern("(?i:(?:application|text)/(?:[^;]+\\+)?json)");
  return pattern;
}

const re2::RE2& XmlCheck() {
  static const re2::RE2 pattern("(?i:(?:application|text)/(?:[^;]+\\+)?xml)");
  return pattern;
}

const re2::RE2& queryParamSplit() {
  static const re2::RE2 pattern("(^|&)([^&]+)");
  return pattern;
}

std::string queryDescape(std::string text) {
  for (auto [from, to] : {std::pair{"%5B", "["}, std::pair{"%5D", "]"}}) {
    // Each escape is three characters long; the search resumes just after the bracket put in its
    // place.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) text.replace(at, 3, to);
  }
  return text;
}

bool NamesJson(const std::string& contentType) { return re2::RE2::PartialMatch(contentType, JsonCheck()); }

bool NamesXml(const std::string& contentType) { return re2::RE2::PartialMatch(contentType, XmlCheck()); }

}  // namespace vandrel
