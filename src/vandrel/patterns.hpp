#pragma once
// The content-type and query patterns, compiled on first use so that start-up stays instant.

#include <re2/re2.h>

#include <string>

namespace vandrel {

// Matches anywhere in a content type that names JSON: application/json; charset=utf-8, text/json,
// application/problem+json.
const re2::RE2& JsonCheck();
// The same for XML.
const re2::RE2& XmlCheck();
// One match per pair of an encoded query (with the "&" before it).
const re2::RE2& queryParamSplit();
// "%5B" -> "[", "%5D" -> "]".
std::string queryDescape(std::string text);

bool NamesJson(const std::string& contentType);
bool NamesXml(const std::string& contentType);

}  // namespace vandrel
