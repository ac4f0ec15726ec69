#pragma once
// The one JSON writer of the program: every request body and every JSON output goes through it,
// so that the platform and scripts always see the same bytes. Compact; object keys in ascending
// byte order; "<", ">", "&", U+2028 and U+2029 escaped so that output is safe to embed in HTML
// and script text; DEL and the C1 controls (U+0080 to U+009F) escaped like the C0 ones, so that
// output shown on a terminal cannot drive it; invalid UTF-8 replaced by \ufffd per bad byte;
// floats in their shortest round-trip form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "base/result.hpp"

namespace vandrel {

// Fails for a NaN or infinite number, or a value that JSON cannot hold.
Result<std::string> WriteJson(const nlohmann::json& value);
// The same, with object keys in the value's own order: for texts whose reader is shown the
// members in a meaningful order, such as the properties of a schema.
Result<std::string> WriteJson(const nlohmann::ordered_json& value);

// The writer's pieces, appending to `out`, for encoders that write values straight to text with
// the same bytes as writing them through a value.
Error AppendJson(const nlohmann::json& value, std::string& out);
void AppendJsonString(std::string_view text, std::string& out);
void AppendJsonInteger(std::int64_t value, std::string& out);
void AppendJsonInteger(std::uint64_t value, std::string& out);
// Fails for a NaN or infinite number.
Error AppendJsonFloat(double value, std::string& out);

// A whole number beyond 64 bits keeps its exact digits: nlohmann has no type for it, so it is held
// as a binary value of this subtype, which only this writer and the reader produce and read.
nlohmann::json BigInteger(const std::string& digits);
std::optional<std::string> BigIntegerDigits(const nlohmann::json& value);
std::optional<std::string> BigIntegerDigits(const nlohmann::ordered_json& value);

// A number that a record passes through as it was written, where a double would change its text
// ("1.10", "-0", "1e400"): held the same way, as a binary value of a subtype of its own.
nlohmann::json NumberAsWritten(const std::string& text);
// The text of a big integer or of a number as written, as the writer writes it.
std::optional<std::string> NumberText(const nlohmann::json& value);
std::optional<std::string> NumberText(const nlohmann::ordered_json& value);

// The shortest text that reads back as `value` at 64-bit precision, plain between 1e-6 and 1e21,
// otherwise with an exponent ("1e-7", "1e+21").
std::string FormatFloat(double value);

// A 32-bit float as the double of its own shortest text, so that 0.1f is written as 0.1.
double FloatAsDouble(float value);

}  // namespace vandrel
