#pragma once
// Block-style YAML from a value tree, for the raw output. Keys keep the tree's order; a text that a
// YAML 1.1 or 1.2 reader would take for something else (true, yes, 123, 0x1F, null, 1:20,
// 2026-01-01) is quoted, so every value parses back as what it is. The layout is yaml-cpp's
// emitter's with its defaults (two-space indent, lists indented under keys, long keys after "? "),
// written here directly because its check of each text was most of the time of a large list.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.hpp"

namespace utils {

struct YamlText {
  std::string text;  // the document, ending with a line break
  vandrel::Error err;
};

// Whole numbers without a fraction, other numbers in their shortest round-trip form, big
// integers with all their digits, empty maps and lists as {} and [].
YamlText WriteYaml(const nlohmann::ordered_json& tree);

enum class YamlTextStyle {
  kPlain,    // as it is
  kQuoted,   // double-quoted, characters past ASCII as they are
  kEscaped,  // double-quoted with every character past ASCII escaped
};

// How WriteYaml writes `text`: escaped when it holds a character that a YAML stream may not carry
// as it is (or is not UTF-8), quoted when a reader would resolve it to another type or a plain
// scalar cannot hold it, else plain.
YamlTextStyle YamlStyleOf(std::string_view text);

}  // namespace utils
