#pragma once
// Checks shared by the record tests: decode-and-encode tables and full fixtures.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "vandrel/json_codec.hpp"

namespace vandrel {

// Decodes `text` as T and encodes it again; the error text instead when either fails.
template <class T>
std::string Reencode(std::string_view text) {
  T value;
  if (Error err = FromJsonText(text, value)) return "error: " + err.Message();
  JsonText out = ToJsonText(value);
  return out.err ? "error: " + out.err.Message() : out.text;
}

struct Case {
  std::string in, want;
};

inline void RunTable(std::string (*reencode)(std::string_view), const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(reencode(c.in), c.want) << c.in;
}

// The paths of the extra keys kept anywhere inside a record's field tree.
inline void CollectExtraKeys(const nlohmann::ordered_json& tree, const std::string& path,
                             std::vector<std::string>& out) {
  if (tree.is_array()) {
    for (std::size_t i = 0; i < tree.size(); ++i) CollectExtraKeys(tree[i], path + "[" + std::to_string(i) + "]", out);
  } else if (tree.is_object()) {
    for (const auto& [key, value] : tree.items()) {
      if (key != "additionalproperties") CollectExtraKeys(value, path + "." + key, out);
      else for (const auto& extra : value.items()) out.push_back(path + "." + extra.key());
    }
  }
}

// A fixture that sets every field: each key must land in a declared field (a misspelt key would
// end up among the extra keys), and encoding gives the fixture back with its keys sorted.
template <Record R>
void ExpectFullFixture(std::string_view fixture) {
  SCOPED_TRACE(std::string(R::kRecordName));
  R record;
  ASSERT_FALSE(FromJsonText(fixture, record)) << fixture;
  FieldTree tree = record.ToFieldTree();
  ASSERT_FALSE(tree.err);
  std::vector<std::string> extra;
  CollectExtraKeys(tree.value, "", extra);
  EXPECT_EQ(extra, std::vector<std::string>{});
  JsonValueResult parsed = ParseJson(fixture);
  ASSERT_FALSE(parsed.err);
  EXPECT_EQ(record.MarshalJSON().text, WriteJson(parsed.value).text);
}

}  // namespace vandrel
