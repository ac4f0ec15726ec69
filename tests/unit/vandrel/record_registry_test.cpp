// Every record of the registry, against what its own field table says of empty and minimal
// objects; a record joins these checks by being listed in records.hpp.
#include <gtest/gtest.h>

#include <set>

#include "record_test_support.hpp"
#include "vandrel/records.hpp"

namespace vandrel {
namespace {

// The JSON key of R's first required field, empty when it has none.
template <Record R>
std::string FirstRequiredKey() {
  std::string first;
  R().VisitFields([&](const FieldInfo& field, const auto&) {
    if (first.empty() && field.required) first = field.key;
  });
  return first;
}

// The smallest object R accepts: each required key with null, or with the smallest object of the
// record a required field holds whole (a record decodes even null by its own rules).
template <Record R>
nlohmann::json MinimalObject() {
  nlohmann::json object = nlohmann::json::object();
  R().VisitFields([&](const FieldInfo& field, const auto& member) {
    using Member = std::remove_cvref_t<decltype(member)>;
    if (!field.required) return;
    if constexpr (Record<Member>) object[std::string(field.key)] = MinimalObject<Member>();
    else object[std::string(field.key)] = nullptr;
  });
  return object;
}

TEST(RecordRegistry, EmptyAndMinimalObjectsFollowEachFieldTable) {
  std::set<std::string_view> names;
  ForEachRecordType([&]<class R>() {
    SCOPED_TRACE(std::string(R::kRecordName));
    EXPECT_TRUE(names.insert(R::kRecordName).second) << "listed twice";

    const std::string first = FirstRequiredKey<R>();
    const std::string empty = first.empty() ? "{}" : record_test::Missing(first);
    EXPECT_EQ(record_test::Reencode<R>("{}"), empty);
    EXPECT_EQ(record_test::Reencode<R>("null"), empty);

    // A never-set record writes exactly its required keys, and reads back as itself.
    vandrel::Result<std::string> fresh = R().MarshalJSON();
    ASSERT_FALSE(fresh.err) << fresh.err.Message();
    std::set<std::string> written, required;
    const nlohmann::json parsed = ParseJson(fresh.value).value;
    for (const auto& [key, _] : parsed.items()) written.insert(key);
    R().VisitFields([&](const FieldInfo& field, const auto&) {
      if (field.required) required.insert(std::string(field.key));
    });
    EXPECT_EQ(written, required);
    R back;
    back.AdditionalProperties["stale"] = true;
    ASSERT_FALSE(back.UnmarshalJSON(fresh.value));
    EXPECT_EQ(back, R());

    const std::string minimal = WriteJson(MinimalObject<R>()).value;
    R decoded;
    Error err = decoded.UnmarshalJSON(minimal);
    ASSERT_FALSE(err) << minimal << ": " << err.Message();
    EXPECT_EQ(decoded, R()) << minimal;
  });
}

}  // namespace
}  // namespace vandrel
