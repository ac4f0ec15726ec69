#pragma once
// Checks shared by the tests of the record families.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "vandrel/json_codec.hpp"

namespace vandrel::record_test {

// Decodes `text` as T through the document tree into `out`, and through the fast reading too
// when that takes the text: the two must give the same value or the same error text.
template <class T>
Error DecodeBothWays(std::string_view text, T& out) {
  T fast = out;
  Error err = FromJsonTree(text, out);
  if (std::optional<Error> fastErr = FromJsonFast(text, fast)) {
    EXPECT_EQ(fastErr->Message(), err.Message()) << text;
    EXPECT_TRUE(fast == out) << text;
  }
  return err;
}

// Encodes into a value and writes that: what writing straight to text must give, byte for byte,
// failure text for failure text.
template <class T>
vandrel::Result<std::string> ThroughValue(const T& value) {
  nlohmann::json tree;
  if (Error err = EncodeInto(value, tree)) return {"", err};
  return WriteJson(tree);
}

// Writes `value` straight to text, as through a value; the error text instead when it fails.
template <class T>
std::string EncodeBothWays(const T& value) {
  vandrel::Result<std::string> out = ToJsonText(value);
  vandrel::Result<std::string> reference = ThroughValue(value);
  EXPECT_EQ(out.value, reference.value);
  EXPECT_EQ(out.err.Message(), reference.err.Message());
  return out.err ? "error: " + out.err.Message() : out.value;
}

// Decodes `text` as T (both ways) and encodes it again (both ways); the error text instead when
// either fails.
template <class T>
std::string Reencode(std::string_view text) {
  T value;
  if (Error err = DecodeBothWays(text, value)) return "error: " + err.Message();
  return EncodeBothWays(value);
}

// The same JSON text with its keys sorted, written without the records' help.
inline std::string SortedForm(std::string_view text) {
  vandrel::Result<nlohmann::json> parsed = ParseJson(text);
  EXPECT_FALSE(parsed.err) << text;
  return WriteJson(parsed.value).value;
}

// Where a decoded value has keys outside its fields, or fields that were left absent, at any depth
// ("Backup.components[0].storages[1]: extra key redy"). For a fixture meant to set every field,
// an entry here is a misspelt key, in the fixture or in a field table.
template <class T>
void CollectGaps(const T& value, const std::string& path, std::vector<std::string>& gaps) {
  if constexpr (Record<T>) {
    for (const auto& [key, _] : value.AdditionalProperties) gaps.push_back(path + ": extra key " + key);
    value.VisitFields([&](const FieldInfo& field, const auto& member) {
      std::string at = path + "." + std::string(field.key);
      if constexpr (requires { member.has_value(); }) {
        if (member) CollectGaps(*member, at, gaps);
        else gaps.push_back(at + ": absent");
      } else {
        CollectGaps(member, at, gaps);
      }
    });
  } else if constexpr (IsListOrMap<T>::value) {
    if (value.empty()) gaps.push_back(path + ": empty list or map");
    if constexpr (requires { typename T::mapped_type; }) {
      for (const auto& [key, element] : value) CollectGaps(element, path + "[" + key + "]", gaps);
    } else {
      for (std::size_t i = 0; i < value.size(); ++i) CollectGaps(value[i], path + "[" + std::to_string(i) + "]", gaps);
    }
  }
}

// A fixture that sets every field at every depth decodes as R with nothing left over and nothing
// missing, and encodes again to its own sorted form.
template <Record R>
void ExpectFullRoundTrip(std::string_view fixture) {
  SCOPED_TRACE(std::string(R::kRecordName));
  R record;
  Error err = FromJsonText(fixture, record);
  ASSERT_FALSE(err) << err.Message();
  std::vector<std::string> gaps;
  CollectGaps(record, std::string(R::kRecordName), gaps);
  EXPECT_EQ(gaps, std::vector<std::string>{});
  vandrel::Result<std::string> out = ToJsonText(record);
  ASSERT_FALSE(out.err) << out.err.Message();
  EXPECT_EQ(out.value, SortedForm(fixture));
}

struct Case {
  std::string in, want;
};

inline void RunTable(std::string (*reencode)(std::string_view), const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(reencode(c.in), c.want) << c.in;
}

inline std::string Missing(std::string_view key) {
  return "error: no value given for required property " + std::string(key);
}

}  // namespace vandrel::record_test
