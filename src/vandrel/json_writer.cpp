/*
 * Turns nlohmann values into compact JSON text, appended to a string the caller owns. WriteValue
 * walks a value recursively, hands texts, integers and floats to the Append functions, and passes
 * the first error straight up. Encoders can call those same functions directly and get the same
 * bytes. Numbers that nlohmann cannot hold as written travel as binary values tagged with one of
 * two subtypes, and come out again unquoted. No state outlives a call.
 */
#include "vandrel/json_writer.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "vandrel/utf8.hpp"

namespace vandrel {

namespace {

// The two tags must differ: BigIntegerDigits accepts the first alone, while NumberText accepts
// both.
constexpr std::uint64_t kBigIntegerSubtype = 0x4249;      // "BI"
constexpr std::uint64_t kNumberAsWrittenSubtype = 0x4e57;  // "NW"

// Gives nothing for any other value, untagged binary data included, which is how WriteValue tells
// a carried number from bytes that JSON cannot hold.
template <class Json>
std::optional<std::string> DigitsOf(const Json& value, bool asWritten) {
  if (!value.is_binary()) return std::nullopt;
  const auto& bytes = value.get_binary();
  if (!bytes.has_subtype()) return std::nullopt;
  if (bytes.subtype() != kBigIntegerSubtype && (!asWritten || bytes.subtype() != kNumberAsWrittenSubtype)) {
    return std::nullopt;
  }
  return std::string(bytes.begin(), bytes.end());
}

// The bytes that stand for themselves in a JSON string: printable ASCII but the quote, the
// backslash and the HTML-special characters. A table, since the writer asks it of every byte.
constexpr auto kPlainByte = [] {
  // With 256 entries any unsigned byte is a valid index. Bytes from 0x7F up stay false, which
  // sends multi-byte sequences to the UTF-8 checks in AppendJsonString.
  std::array<bool, 256> plain{};
  for (int b = 0x20; b < 0x7F; ++b) plain[b] = b != '"' && b != '\\' && b != '<' && b != '>' && b != '&';
  return plain;
}();

// Whether the valid two-byte sequence at `i` is a C1 control (U+0080 to U+009F): a terminal
// that shows the output would act on it, as on DEL and the C0 controls.
bool IsC1(std::string_view s, std::size_t i) {
  // The upper bound is enough, since the second byte of a valid sequence is at least 0x80. U+0085,
  // for example, is C2 85.
  return static_cast<unsigned char>(s[i]) == 0xC2 && static_cast<unsigned char>(s[i + 1]) <= 0x9F;
}

// "\u00" and the code's two lower-case hexadecimal digits.
void AppendByteEscape(unsigned char code, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  const char escape[] = {'\\', 'u', '0', '0', kHex[code >> 4], kHex[code & 0xF]};
  out.append(escape, sizeof escape);
}

template <class Int>
void AppendDigits(Int value, std::string& out) {
  // The longest 64-bit values take 20 characters, sign included, so the conversion cannot run out
  // of room and its error code is not looked at.
  char buf[24];
  auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  out.append(buf, end);
}

}  // namespace

void AppendJsonString(std::string_view s, std::string& out) {
  // The cast matters where char is signed: a byte of 0x80 or more would otherwise be a negative
  // index.
  auto plain = [](char b) { return kPlainByte[static_cast<unsigned char>(b)]; };
  // Most strings stand for themselves whole: they go out quoted in one step.
  std::size_t run = 0;
  while (run < s.size() && plain(s[run])) ++run;
  // `out` may already hold text, which resize keeps. With 5 bytes there and "ab" to write, the
  // size becomes 9 and the quotes land at 5 and 8. An empty string also ends here, as two quotes.
  const std::size_t start = out.size();
  if (run == s.size()) {
    out.resize(start + run + 2);
    char* at = out.data() + start;
    at[0] = '"';
    s.copy(at + 1, run);
    at[run + 1] = '"';
    return;
  }
  out += '"';
  out.append(s.data(), run);
  // Runs of bytes that stand for themselves are copied whole.
  for (std::size_t i = run; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (plain(s[i])) {
      std::size_t end = i + 1;
      while (end < s.size() && plain(s[end])) ++end;
      out.append(s.data() + i, end - i);
      i = end;
      continue;
    }
    if (b < 0x80) {
      switch (b) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (b < 0x20 || b == 0x7F || b == '<' || b == '>' || b == '&') {
            AppendByteEscape(b, out);
          } else {
            out += static_cast<char>(b);
          }
      }
      ++i;
      continue;
    }
    // A length of 0 marks a bad byte. Only that byte is skipped, so a valid character right after
    // it is still read whole.
    std::size_t n = Utf8SequenceLength(s, i);
    if (n == 0) {
      out += "\\ufffd";
      ++i;
    } else if (n == 2 && IsC1(s, i)) {
      // U+0080 + (second byte - 0x80) is the second byte itself.
      AppendByteEscape(static_cast<unsigned char>(s[i + 1]), out);
      i += 2;
    } else if (n == 3 && b == 0xE2 && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 3;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  out += '"';
}

void AppendJsonInteger(std::int64_t value, std::string& out) { AppendDigits(value, out); }

void AppendJsonInteger(std::uint64_t value, std::string& out) { AppendDigits(value, out); }

// On failure nothing is appended; FormatFloat's "NaN" or "+Inf" goes into the message only.
Error AppendJsonFloat(double value, std::string& out) {
  if (!std::isfinite(value)) return NewError("json: unsupported value: " + FormatFloat(value));
  out += FormatFloat(value);
  return Error();
}

namespace {

// Serves both nlohmann forms, which share value_t. Keys come out in the order the object iterates
// them, and the recursion goes as deep as the value is nested.
template <class Json>
Error WriteValue(const Json& v, std::string& out) {
  using Type = nlohmann::json::value_t;
  switch (v.type()) {
    case Type::null: out += "null"; return Error();
    case Type::boolean: out += v.template get<bool>() ? "true" : "false"; return Error();
    case Type::number_integer: AppendJsonInteger(v.template get<std::int64_t>(), out); return Error();
    case Type::number_unsigned: AppendJsonInteger(v.template get<std::uint64_t>(), out); return Error();
    case Type::number_float: return AppendJsonFloat(v.template get<double>(), out);
    case Type::string: AppendJsonString(v.template get_ref<const std::string&>(), out); return Error();
    case Type::array: {
      out += '[';
      bool first = true;
      for (const auto& element : v) {
        if (!first) out += ',';
        first = false;
        if (Error err = WriteValue(element, out)) return err;
      }
      out += ']';
      return Error();
    }
    case Type::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : v.items()) {
        if (!first) out += ',';
        first = false;
        AppendJsonString(key, out);
        out += ':';
        if (Error err = WriteValue(member, out)) return err;
      }
      out += '}';
      return Error();
    }
    // Must ask NumberText, not BigIntegerDigits, or numbers kept as written would be refused here.
    case Type::binary:
      if (auto digits = NumberText(v)) {
        out += *digits;
        return Error();
      }
      return NewError("json: unsupported value: binary data");
    case Type::discarded: break;
  }
  return NewError("json: unsupported value");
}

}  // namespace

// After a failure `out` keeps what was written before it: an array of 1 and NaN leaves "[1,".
// WriteJson returns an empty text instead.
Error AppendJson(const nlohmann::json& value, std::string& out) { return WriteValue(value, out); }

Result<std::string> WriteJson(const nlohmann::json& value) {
  std::string out;
  if (Error err = WriteValue(value, out)) return {"", err};
  return {std::move(out), Error()};
}

Result<std::string> WriteJson(const nlohmann::ordered_json& value) {
  std::string out;
  if (Error err = WriteValue(value, out)) return {"", err};
  return {std::move(out), Error()};
}

// `digits` must already be a valid JSON number, because WriteValue emits the bytes unquoted and
// unchecked. The reader passes the token its parser accepted, such as 18446744073709551616, one
// past the largest unsigned 64-bit value.
nlohmann::json BigInteger(const std::string& digits) {
  return nlohmann::json::binary(std::vector<std::uint8_t>(digits.begin(), digits.end()), kBigIntegerSubtype);
}

std::optional<std::string> BigIntegerDigits(const nlohmann::json& value) { return DigitsOf(value, false); }

std::optional<std::string> BigIntegerDigits(const nlohmann::ordered_json& value) { return DigitsOf(value, false); }

nlohmann::json NumberAsWritten(const std::string& text) {
  return nlohmann::json::binary(std::vector<std::uint8_t>(text.begin(), text.end()), kNumberAsWrittenSubtype);
}

std::optional<std::string> NumberText(const nlohmann::json& value) { return DigitsOf(value, true); }

std::optional<std::string> NumberText(const nlohmann::ordered_json& value) { return DigitsOf(value, true); }

std::string FormatFloat(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "+Inf";
  // The shortest digits that read back as `value`, from its shortest scientific form.
  char buf[64];
  auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
  std::string scientific(buf, end);
  std::size_t e = scientific.find('e');
  int exponent = std::stoi(scientific.substr(e + 1));
  double magnitude = std::fabs(value);
  // Zero is kept out of this branch, since it is below 1e-6 and would come out as "0e+00".
  if (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21)) {
    // "1e-07" reads as "1e-7" in the classic form; positive exponents keep their sign.
    std::size_t n = scientific.size();
    // Matches only a two-digit negative exponent with a leading zero, so "1e-10" stays as it is.
    // Positive exponents here are at least 21 and have no zero to drop.
    if (n >= 4 && scientific[n - 4] == 'e' && scientific[n - 3] == '-' && scientific[n - 2] == '0') {
      scientific.erase(n - 2, 1);
    }
    return scientific;
  }
  bool negative = scientific[0] == '-';
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
    if (scientific[i] != '.') digits += scientific[i];
  }
  // Plain notation: the digits with the point moved `exponent` places, padded with zeros.
  std::string out = negative ? "-" : "";
  // 1.23e-03 has digits "123" and exponent -3: two zeros follow "0.", giving 0.00123.
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  } else if (static_cast<std::size_t>(exponent) + 1 >= digits.size()) {
    // 1.5e+03 has digits "15", so 3 + 1 - 2 = 2 zeros are added, giving 1500.
    out += digits;
    out.append(exponent + 1 - digits.size(), '0');
  } else {
    // 1.2345e+02 splits after 2 + 1 digits, giving 123.45.
    out += digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
  }
  return out;
}

// Widening 0.1f directly would give about 0.10000000149, and FormatFloat would print those extra
// digits. NaN and infinities skip the text step and are left for AppendJsonFloat to refuse.
double FloatAsDouble(float value) {
  if (!std::isfinite(value)) return value;
  char buf[32];
  auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  double result = 0;
  std::from_chars(buf, end, result);
  return result;
}

}  // namespace vandrel
