#pragma once
// Reading JSON text. Records decode from a document that keeps every member of an object in
// document order, duplicates included, so that keys are applied in the order they were written
// and the later of two equal keys wins. Whole numbers beyond 64 bits keep their digits (see
// BigInteger); they are never rounded through a float.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "base/result.hpp"

namespace vandrel {

// A parsed document: objects hold their members in document order, duplicates included.
using JsonDocument = nlohmann::ordered_json;

// Far deeper than any document of the platform, and shallow enough that the recursive walks
// over a document cannot exhaust the stack, even under the sanitizers.
constexpr std::size_t kMaxJsonDepth = 1000;

// How numbers are read: as nlohmann holds them, or, for the values that records pass through
// (their extra keys), a number whose text the writer would not give back ("1.10", "-0", "1E2",
// "1e400") as written (NumberAsWritten in json_writer.hpp), a number beyond a double's range
// included, which plain reading refuses.
enum class NumberReading { Plain, AsWritten };

// `text` with each escaped lone surrogate (a "\ud800" that no escaped low surrogate follows, a
// "\udc00" that no escaped high one comes before) written "\ufffd", which is as long; nothing when
// it has none. Both readers read the text so when it fails them, as the platform's encoder reads
// such an escape, and as an invalid byte is read (api_request.cpp).
std::optional<std::string> ReplaceLoneSurrogates(std::string_view text);

// Fails for text that is not one JSON value, and for nesting deeper than 1000 levels. An escaped
// lone surrogate reads as U+FFFD.
Result<JsonDocument> ParseJsonDocument(std::string_view text, NumberReading numbers = NumberReading::Plain);
// The same as a plain value: of two equal keys the later wins.
Result<nlohmann::json> ParseJson(std::string_view text);

// Why a text is not what its reader takes, and where: the byte at `offset` of `text`, named by
// line and column counted from 1 (the column in bytes). The message is "<cause> at line L,
// column C".
class JsonTextError : public ErrorValue {
 public:
  JsonTextError(std::string cause, std::string_view text, std::size_t offset);
  std::string Message() const override;
  const std::string& Cause() const { return cause_; }

 private:
  std::string cause_;
  std::size_t line_;
  std::size_t column_;
};

// For text a person edits: as ParseJson, but an object that holds one key twice fails too
// ("duplicate key ..."), since one of the two would be lost unseen, and every failure is a
// JsonTextError. The cause never quotes the text, which may hold a secret.
Result<nlohmann::json> ParseUniqueJson(std::string_view text);

// Copies a value between the two forms; of two equal keys the later wins.
nlohmann::json ToJsonValue(const JsonDocument& document);
JsonDocument ToJsonDocument(const nlohmann::json& value);

}  // namespace vandrel
