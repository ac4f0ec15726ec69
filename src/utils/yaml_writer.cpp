#include "utils/yaml_writer.hpp"

#include <re2/re2.h>
#include <yaml-cpp/yaml.h>

#include <cmath>
#include <string_view>

#include "vandrel/json_writer.hpp"

namespace utils {

namespace {

using Tree = nlohmann::ordered_json;

// The plain scalars that YAML 1.1 or 1.2 readers take for a null, a boolean, a number or a merge
// key rather than a text.
const re2::RE2& NotPlainText() {
  static const re2::RE2 pattern(
      "~|null|Null|NULL|"
      "y|Y|yes|Yes|YES|n|N|no|No|NO|true|True|TRUE|false|False|FALSE|on|On|ON|off|Off|OFF|"
      "[-+]?[0-9][0-9_]*(\\.[0-9_]*)?([eE][-+]?[0-9]+)?|"
      "[-+]?\\.[0-9][0-9_]*([eE][-+]?[0-9]+)?|"
      "[-+]?0x[0-9a-fA-F_]+|[-+]?0o[0-7_]+|[-+]?0b[01_]+|"
      "[-+]?[0-9][0-9_]*(:[0-5]?[0-9])+(\\.[0-9_]*)?|"
      "[-+]?\\.(inf|Inf|INF)|\\.(nan|NaN|NAN)|<<|=");
  return pattern;
}

// Whether `text` holds a character that YAML 1.2 does not allow in a stream as it is (C0 controls
// but tab and line break, DEL, C1 controls, surrogates, U+FFFE and U+FFFF), or one that a reader
// takes for a line break or drops (U+2028, U+2029, U+FEFF). Such a text is written double-quoted
// with every character past ASCII escaped, which reads back the same. Invalid UTF-8 counts too:
// the escaping writes it as U+FFFD, as a reader would see it.
bool NeedsEscapes(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7f) return true;
      ++i;
      continue;
    }
    std::size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
    if (length == 1 || i + length > text.size()) return true;
    char32_t rune = byte & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) return true;
      rune = (rune << 6) | (next & 0x3f);
    }
    if (rune < 0xa0 || (rune >= 0xd800 && rune <= 0xdfff) || rune == 0x2028 || rune == 0x2029 || rune == 0xfeff ||
        rune == 0xfffe || rune == 0xffff || rune > 0x10ffff) {
      return true;
    }
    i += length;
  }
  return false;
}

void WriteText(YAML::Emitter& out, const std::string& text) {
  if (NeedsEscapes(text)) {
    out << YAML::DoubleQuoted << YAML::EscapeNonAscii;
  } else if (re2::RE2::FullMatch(text, NotPlainText())) {
    out << YAML::DoubleQuoted;
  }
  out << text;
}

std::string NumberText(double value) {
  if (std::isnan(value)) return ".nan";
  if (std::isinf(value)) return value < 0 ? "-.inf" : ".inf";
  return vandrel::FormatFloat(value);
}

vandrel::Error Emit(YAML::Emitter& out, const Tree& value) {
  switch (value.type()) {
    case Tree::value_t::object:
      if (value.empty()) out << YAML::Flow;
      out << YAML::BeginMap;
      for (const auto& [key, member] : value.items()) {
        out << YAML::Key;
        WriteText(out, key);
        out << YAML::Value;
        if (vandrel::Error err = Emit(out, member)) return err;
      }
      out << YAML::EndMap;
      break;
    case Tree::value_t::array:
      if (value.empty()) out << YAML::Flow;
      out << YAML::BeginSeq;
      for (const auto& element : value) {
        if (vandrel::Error err = Emit(out, element)) return err;
      }
      out << YAML::EndSeq;
      break;
    case Tree::value_t::string: WriteText(out, value.get_ref<const std::string&>()); break;
    case Tree::value_t::boolean: out << (value.get<bool>() ? "true" : "false"); break;
    case Tree::value_t::number_integer: out << std::to_string(value.get<std::int64_t>()); break;
    case Tree::value_t::number_unsigned: out << std::to_string(value.get<std::uint64_t>()); break;
    case Tree::value_t::number_float: out << NumberText(value.get<double>()); break;
    case Tree::value_t::null: out << YAML::Null; break;
    case Tree::value_t::binary:
      if (auto digits = vandrel::NumberText(value)) {
        out << *digits;
        break;
      }
      return vandrel::NewError("yaml: cannot write binary data");
    case Tree::value_t::discarded: return vandrel::NewError("yaml: cannot write a discarded value");
  }
  return vandrel::Error();
}

}  // namespace

YamlText WriteYaml(const Tree& tree) {
  YAML::Emitter out;
  if (vandrel::Error err = Emit(out, tree)) return {"", err};
  if (!out.good()) return {"", vandrel::NewError("yaml: " + out.GetLastError())};
  return {std::string(out.c_str(), out.size()) + "\n", vandrel::Error()};
}

}  // namespace utils
