#include "utils/yaml_writer.hpp"

#include <re2/re2.h>

#include <cmath>

#include "vandrel/json_writer.hpp"

namespace utils {

namespace {

using Tree = nlohmann::ordered_json;

// The plain scalars that YAML 1.1 or 1.2 readers take for a null, a boolean, a number, a date or
// time, or a merge key rather than a text: the words, and the forms that start with a digit, a
// sign or a dot. The dates and times are those of the YAML 1.1 timestamp type, with the one-digit
// months, days and minutes that some of its readers accept as well.
constexpr std::string_view kOtherTypeWords[] = {
    "~",   "null", "Null",  "NULL",  "y",     "Y",  "yes", "Yes", "YES", "n",   "N",   "no",  "No", "NO",
    "true", "True", "TRUE", "false", "False", "FALSE", "on", "On",  "ON",  "off", "Off", "OFF", "<<", "="};

const re2::RE2& OtherTypePattern() {
  static const re2::RE2 pattern(
      "[-+]?[0-9][0-9_]*(\\.[0-9_]*)?([eE][-+]?[0-9]+)?|"
      "[-+]?\\.[0-9_]+([eE][-+]?[0-9]+)?|"
      "[-+]?0x[0-9a-fA-F_]+|[-+]?0o[0-7_]+|[-+]?0b[01_]+|"
      "[-+]?[0-9][0-9_]*(:[0-5]?[0-9])+(\\.[0-9_]*)?|"
      "[-+]?\\.(inf|Inf|INF)|\\.(nan|NaN|NAN)|"
      "[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}"
      "(([Tt]|[ \\t]+)[0-9]{1,2}:[0-9]{1,2}:[0-9]{1,2}(\\.[0-9]*)?([ \\t]*(Z|[-+][0-9]{1,2}(:?[0-9]{2})?))?)?");
  return pattern;
}

bool ReadsAsAnotherType(std::string_view text) {
  // Most texts start with a letter and are none of the words: they are spared the match.
  if (text.empty()) return false;
  const char first = text[0];
  if ((first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.') {
    return re2::RE2::FullMatch(text, OtherTypePattern());
  }
  if (text.size() > 5) return false;
  for (std::string_view word : kOtherTypeWords) {
    if (text == word) return true;
  }
  return false;
}

// Whether `text` holds a character that YAML 1.2 does not allow in a stream as it is (C0 controls
// but tab and line break, DEL, C1 controls, surrogates, U+FFFE and U+FFFF), one that a reader
// takes for a line break or drops (U+2028, U+2029, U+FEFF), or a non-character (U+FDD0 to U+FDEF,
// the last two of every plane), which some readers and writers replace. Such a text is written
// double-quoted with every character past ASCII escaped, which reads back the same. Invalid UTF-8
// counts too: the escaping writes it as U+FFFD, as a reader would see it.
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
        (rune & 0xfffe) == 0xfffe || (rune >= 0xfdd0 && rune <= 0xfdef) || rune > 0x10ffff) {
      return true;
    }
    i += length;
  }
  return false;
}

// Whether a plain scalar in block context can hold `text` (which NeedsEscapes has passed): it
// neither starts with an indicator, a blank or a "- ", "? " or ": ", nor ends with a blank, nor
// holds a tab, a line break, ": " or " #", nor ends with ":". The same rule as yaml-cpp's emitter,
// which also lets a text start with "---" or "...": at the start of a line, as a key of the
// top-level map, a reader takes those for the end of the document.
bool FitsPlain(std::string_view text) {
  if (text.empty() || text.starts_with("---") || text.starts_with("...")) return false;
  switch (text[0]) {
    case ' ': case ',': case '[': case ']': case '{': case '}': case '#': case '&': case '*': case '!':
    case '|': case '>': case '\'': case '"': case '%': case '@': case '`':
      return false;
    case '-': case '?': case ':':
      if (text.size() == 1 || text[1] == ' ' || text[1] == '\t' || text[1] == '\n') return false;
      break;
    default: break;
  }
  if (text.back() == ' ' || text.back() == ':') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '\t': case '\n': return false;
      case ':':
        if (text[i + 1] == ' ') return false;
        break;
      case '#':
        if (i > 0 && text[i - 1] == ' ') return false;
        break;
      default: break;
    }
  }
  return true;
}

// The next code point of `text` from `at`, read as yaml-cpp's emitter reads it, so that quoted
// texts keep its bytes: a stray continuation byte or a sequence cut short is U+FFFD (and a cut
// sequence's next byte is read again), as are surrogates and code points past U+10FFFF; overlong
// forms are taken at their value. Non-characters stay what they are (the emitter would replace
// them), so that two keys that differ only in one stay apart.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  constexpr char32_t kReplacement = 0xfffd;
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  if (lead < 0xc0) return kReplacement;
  int trailing = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : 1;
  char32_t rune = lead & (0x3f >> trailing);
  for (; trailing > 0; --trailing, ++at) {
    if (at == text.size() || (static_cast<unsigned char>(text[at]) & 0xc0) != 0x80) return kReplacement;
    rune = (rune << 6) | (static_cast<unsigned char>(text[at]) & 0x3f);
  }
  if (rune > 0x10ffff || (rune >= 0xd800 && rune <= 0xdfff)) return kReplacement;
  return rune;
}

void AppendEscape(std::string& out, char32_t rune) {
  static constexpr char kHex[] = "0123456789abcdef";
  int digits = 8;
  out += '\\';
  if (rune < 0xff) {
    out += 'x';
    digits = 2;
  } else if (rune < 0xffff) {
    out += 'u';
    digits = 4;
  } else {
    out += 'U';
  }
  for (; digits > 0; --digits) out += kHex[(rune >> (4 * (digits - 1))) & 0xf];
}

void AppendUtf8(std::string& out, char32_t rune) {
  if (rune < 0x80) {
    out += static_cast<char>(rune);
  } else if (rune < 0x800) {
    out += static_cast<char>(0xc0 | (rune >> 6));
    out += static_cast<char>(0x80 | (rune & 0x3f));
  } else if (rune < 0x10000) {
    out += static_cast<char>(0xe0 | (rune >> 12));
    out += static_cast<char>(0x80 | ((rune >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (rune & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (rune >> 18));
    out += static_cast<char>(0x80 | ((rune >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((rune >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (rune & 0x3f));
  }
}

void AppendDoubleQuoted(std::string& out, std::string_view text, bool escapeNonAscii) {
  out += '"';
  for (std::size_t at = 0; at < text.size();) {
    const char32_t rune = NextCodePoint(text, at);
    switch (rune) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (rune < 0x20 || (rune >= 0x80 && rune <= 0xa0) || rune == 0xfeff || (escapeNonAscii && rune > 0x7e)) {
          AppendEscape(out, rune);
        } else {
          AppendUtf8(out, rune);
        }
    }
  }
  out += '"';
}

}  // namespace

void AppendYamlText(std::string& out, std::string_view text) {
  switch (YamlStyleOf(text)) {
    case YamlTextStyle::kPlain: out += text; break;
    case YamlTextStyle::kQuoted: AppendDoubleQuoted(out, text, false); break;
    case YamlTextStyle::kEscaped: AppendDoubleQuoted(out, text, true); break;
  }
}

namespace {

std::string NumberText(double value) {
  if (std::isnan(value)) return ".nan";
  if (std::isinf(value)) return value < 0 ? "-.inf" : ".inf";
  return vandrel::FormatFloat(value);
}

bool IsBlock(const Tree& value) { return (value.is_object() || value.is_array()) && !value.empty(); }

}  // namespace

YamlTextStyle YamlStyleOf(std::string_view text) {
  if (NeedsEscapes(text)) return YamlTextStyle::kEscaped;
  if (ReadsAsAnotherType(text) || !FitsPlain(text)) return YamlTextStyle::kQuoted;
  return YamlTextStyle::kPlain;
}

// A key whose written form is longer than this is written after "? ", its value after ": " on the
// next line: readers look no further than 1,024 characters for the ":" of a key. Measured in
// bytes, which are never fewer than the characters and never fewer than the key's own bytes, the
// measure yaml-cpp's emitter takes.
constexpr std::size_t kLongestSimpleKey = 1024;

void YamlWriter::StartItem(bool& first, std::size_t indent, bool fromLineStart) {
  if (!first) out += '\n';
  if (!first || fromLineStart) out.append(indent, ' ');
  first = false;
}

bool YamlWriter::Key(std::string_view key, std::size_t indent) {
  const std::size_t start = out.size();
  AppendYamlText(out, key);
  if (out.size() - start <= kLongestSimpleKey) {
    out += ':';
    return true;
  }
  out.insert(start, "? ");
  out += '\n';
  out.append(indent, ' ');
  out += ':';
  return false;
}

vandrel::Error YamlWriter::Scalar(const Tree& value) {
  switch (value.type()) {
    case Tree::value_t::object: out += "{}"; break;
    case Tree::value_t::array: out += "[]"; break;
    case Tree::value_t::string: AppendYamlText(out, value.get_ref<const std::string&>()); break;
    case Tree::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case Tree::value_t::number_integer: out += std::to_string(value.get<std::int64_t>()); break;
    case Tree::value_t::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); break;
    case Tree::value_t::number_float: out += NumberText(value.get<double>()); break;
    case Tree::value_t::null: out += '~'; break;
    case Tree::value_t::binary:
      if (auto digits = vandrel::NumberText(value)) {
        out += *digits;
        break;
      }
      return vandrel::NewError("yaml: cannot write binary data");
    case Tree::value_t::discarded: return vandrel::NewError("yaml: cannot write a discarded value");
  }
  return vandrel::Error();
}

vandrel::Error YamlWriter::Block(const Tree& value, std::size_t indent, bool fromLineStart) {
  bool first = true;
  if (value.is_array()) {
    for (const auto& element : value) {
      StartItem(first, indent, fromLineStart);
      out += '-';
      if (vandrel::Error err = Child(element, indent, element.is_array())) return err;
    }
    return vandrel::Error();
  }
  for (const auto& [key, member] : value.items()) {
    StartItem(first, indent, fromLineStart);
    if (vandrel::Error err = Child(member, indent, Key(key, indent))) return err;
  }
  return vandrel::Error();
}

vandrel::Error YamlWriter::Child(const Tree& value, std::size_t indent, bool blockOnNextLine) {
  if (!IsBlock(value)) {
    out += ' ';
    return Scalar(value);
  }
  if (blockOnNextLine) {
    out += '\n';
    return Block(value, indent + 2, true);
  }
  out += ' ';
  return Block(value, indent + 2, false);
}

vandrel::Result<std::string> WriteYaml(const Tree& tree) {
  YamlWriter writer;
  vandrel::Error err = IsBlock(tree) ? writer.Block(tree, 0, false) : writer.Scalar(tree);
  if (err) return {"", err};
  writer.out += '\n';
  return {std::move(writer.out), vandrel::Error()};
}

}  // namespace utils
