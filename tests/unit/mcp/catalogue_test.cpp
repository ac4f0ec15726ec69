/*
 * Checks the tool table that registration yields, and two small helpers that turn tool arguments
 * into durations and optional strings. The table comes from one shared static vector, built on
 * first use, so rows can be compared by address across calls. The tests read it and change
 * nothing, so they can run in any order.
 */
#include "mcp/catalogue.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "catalogue_rows.hpp"
#include "mcp/tool.hpp"
#include "vandrel/json_writer.hpp"

namespace {

using std::chrono::seconds;

TEST(Catalogue, NamesAreUniqueAndFamiliesComeInRegistrationOrder) {
  std::set<std::string> names;
  int counts[3] = {0, 0, 0};
  // Starts at the family expected first and then moves to each row's own, so a row whose family
  // has a lower value than the one before it fails.
  mcp::Family family = mcp::Family::Whoami;
  for (const mcp::CatalogueEntry& entry : mcp_test::Catalogue()) {
    EXPECT_TRUE(names.insert(std::string(entry.name)).second) << entry.name;
    EXPECT_EQ(entry.name.rfind("vandrel_", 0), 0u) << entry.name;
    EXPECT_FALSE(entry.title.empty()) << entry.name;
    EXPECT_GE(static_cast<int>(entry.family), static_cast<int>(family)) << entry.name;
    family = entry.family;
    ++counts[static_cast<int>(entry.toolClass)];
    // Comparing addresses also proves that the lookup, which stops at the first match, finds this
    // very row and not an earlier one of the same name.
    EXPECT_EQ(mcp_test::FindCatalogueEntry(entry.name), &entry);
  }
  // The three class counts below add up to this total: 43 + 19 + 17 = 79. Registering a tool
  // changes the total and one of the counts.
  EXPECT_EQ(names.size(), 79u);
  EXPECT_EQ(*names.begin(), "vandrel_add_auto_build");
  EXPECT_EQ(*names.rbegin(), "vandrel_whoami");
  EXPECT_EQ(counts[static_cast<int>(mcp::ToolClass::ReadOnly)], 43);
  EXPECT_EQ(counts[static_cast<int>(mcp::ToolClass::Destructive)], 19);
  EXPECT_EQ(counts[static_cast<int>(mcp::ToolClass::Mutating)], 17);
  EXPECT_EQ(mcp_test::FindCatalogueEntry("vandrel_nope"), nullptr);
}

TEST(Catalogue, AnnotationsWriteTheDestructiveHintOnlyForMutatingTools) {
  // The lookup result is dereferenced unchecked, so a renamed tool crashes here instead of failing
  // an expectation. The JSON is compared as text, which pins the order of the keys too.
  auto text = [](const char* name) { return vandrel::WriteJson(mcp::AnnotationsOf(*mcp_test::FindCatalogueEntry(name))).value; };
  EXPECT_EQ(text("vandrel_get_build"),
            R"({"title":"Get build","readOnlyHint":true,"idempotentHint":false,"openWorldHint":true})");
  EXPECT_EQ(text("vandrel_create_backup"), R"({"title":"Create backup","readOnlyHint":false,"destructiveHint":false,)"
                                           R"("idempotentHint":false,"openWorldHint":true})");
  EXPECT_EQ(text("vandrel_stop_component"), R"({"title":"Stop component","readOnlyHint":false,)"
                                            R"("destructiveHint":true,"idempotentHint":false,"openWorldHint":true})");
}

TEST(Catalogue, SecondsBecomeDurationsWithinTheirBounds) {
  struct Case {
    std::chrono::nanoseconds got;
    std::chrono::nanoseconds want;
  };
  // The first helper keeps zero or less as 0, even below the minimum, and clamps the rest: 3
  // becomes 5. The second puts its default, the second argument, in place of zero or less. The two
  // largest inputs would overflow as 64-bit nanoseconds, so the bound has to apply before the
  // conversion.
  const Case cases[] = {
      {mcp::clampSecondsDuration(0, 5, 60), seconds(0)},
      {mcp::clampSecondsDuration(-1, 5, 60), seconds(0)},
      {mcp::clampSecondsDuration(3, 5, 60), seconds(5)},
      {mcp::clampSecondsDuration(61, 5, 60), seconds(60)},
      {mcp::clampSecondsDuration(30, 5, 60), seconds(30)},
      {mcp::defaultedSecondsDuration(0, 110, 1, 1800), seconds(110)},
      {mcp::defaultedSecondsDuration(-7, 110, 1, 1800), seconds(110)},
      {mcp::defaultedSecondsDuration(1, 110, 1, 1800), seconds(1)},
      {mcp::defaultedSecondsDuration(5000, 110, 1, 1800), seconds(1800)},
      {mcp::defaultedSecondsDuration(500, 30, 1, 120), seconds(120)},
      {mcp::defaultedSecondsDuration(9007199254740991, 110, 1, 1800), seconds(1800)},
      {mcp::defaultedSecondsDuration(INT64_MAX, 110, 1, 1800), seconds(1800)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  EXPECT_EQ(mcp::optionalString(""), std::nullopt);
  EXPECT_EQ(mcp::optionalString("dev"), std::optional<std::string>("dev"));
}

}  // namespace
