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
#include "base/result.hpp"

namespace utils {

// Whole numbers without a fraction, other numbers in their shortest round-trip form, big
// integers with all their digits, empty maps and lists as {} and []. The document ends with a
// line break.
vandrel::Result<std::string> WriteYaml(const nlohmann::ordered_json& tree);

// The writer's pieces, appending to `out`, for encoders that write values straight to YAML with
// the same bytes as writing them through a tree (utils/yaml_records.hpp).
class YamlWriter {
 public:
  std::string out;

  // A scalar, or an empty map or list, where the cursor is.
  vandrel::Error Scalar(const nlohmann::ordered_json& value);
  // A non-empty map or list of items at column `indent`; the first item starts where the cursor
  // is (at `indent` already, or at the start of a line when `fromLineStart`), each next one on a
  // new line.
  vandrel::Error Block(const nlohmann::ordered_json& value, std::size_t indent, bool fromLineStart);
  // A value after "-", "key:" or ":" at column `indent`: a scalar or a map after a space, a
  // nested block on the next line when `blockOnNextLine`.
  vandrel::Error Child(const nlohmann::ordered_json& value, std::size_t indent, bool blockOnNextLine);
  // Where an item of a block starts; `first` is true for the block's first item, and is cleared.
  void StartItem(bool& first, std::size_t indent, bool fromLineStart);
  // A map's key and its ":", after "? " for a long key; whether a nested block of its value goes
  // on the next line (false after a long key).
  bool Key(std::string_view key, std::size_t indent);
};

enum class YamlTextStyle {
  kPlain,    // as it is
  kQuoted,   // double-quoted, characters past ASCII as they are
  kEscaped,  // double-quoted with every character past ASCII escaped
};

// How WriteYaml writes `text`: escaped when it holds a character that a YAML stream may not carry
// as it is (or is not UTF-8), quoted when a reader would resolve it to another type or a plain
// scalar cannot hold it, else plain.
YamlTextStyle YamlStyleOf(std::string_view text);

// `text` in the style YamlStyleOf gives it.
void AppendYamlText(std::string& out, std::string_view text);

}  // namespace utils
