#include "utils/yaml_writer.hpp"

#include <re2/re2.h>
#include <yaml-cpp/yaml.h>

#include <cmath>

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

void WriteText(YAML::Emitter& out, const std::string& text) {
  if (re2::RE2::FullMatch(text, NotPlainText())) out << YAML::DoubleQuoted;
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
      if (auto digits = vandrel::BigIntegerDigits(value)) {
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
