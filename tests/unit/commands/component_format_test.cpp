// The cells of the component table: health and ingress lines, colours, and the block layout.

#include <gtest/gtest.h>

#include "commands/list/component_format.hpp"
#include "message/output.hpp"
#include "support/environment.hpp"
#include "vandrel/json_codec.hpp"

namespace {

using commands::list::Lines;
using message::Cell;
using Texts = std::vector<std::string>;

// The characters of the lines, without their colours.
Texts TextsOf(const Lines& lines) {
  Texts texts;
  for (const Cell& line : lines) texts.push_back(line.Text());
  return texts;
}

// A parse error is truthy, so EXPECT_FALSE passes only when the JSON decodes. It is EXPECT and not
// ASSERT because ASSERT can't be used in a function that returns a value: after a bad parse the
// test is marked failed but carries on with whatever was decoded.
vandrel::DeployedComponentStatus Status(const std::string& json) {
  vandrel::DeployedComponentStatus status;
  EXPECT_FALSE(vandrel::FromJsonText(json, status)) << json;
  return status;
}

class ComponentFormat : public testing::Test {
 protected:
  // The colour switch is set outside the fixture object and would outlast a test, so it is put
  // back to off on both sides of each one.
  void SetUp() override { message::SetColor(false); }
  void TearDown() override { message::SetColor(false); }
};

// Instances are grouped in a fixed order: running, pending, then one group for the rest. In the
// first case four instances give 2 running, 1 pending and 1 other, since "crashed" has no group of
// its own. A group with no members gets no line, and the noun and verb follow the count. In the
// scheduled cases the status after the last run is that of the first instance, "completed", and it
// is left out when there are no instances; an absent next run gets no line.
TEST_F(ComponentFormat, Health) {
  struct Case {
    const char* status;
    Texts lines;
  } cases[] = {
      {R"({"name":"c","status":"s","instances":[{"status":"running"},{"status":"running"},{"status":"pending"},{"status":"crashed"}]})",
       {"2 instances are running", "1 instance is pending", "1 other instance"}},
      {R"({"name":"c","status":"s","instances":[{"status":"pending"},{"status":"pending"},{"status":"x"},{"status":"y"}]})",
       {"2 instances are pending", "2 other instances"}},
      {R"({"name":"c","status":"s","instances":[{"status":"running"}]})", {"1 instance is running"}},
      {R"({"name":"c","status":"s","instances":[]})", {"No instances"}},
      // A scheduled job shows its schedule, never counts. Times far back show in full.
      {R"({"name":"c","status":"s","instances":[{"status":"completed"},{"status":"running"}],
           "scheduled":{"config":"nightly","suspended":true,"last-run":"2020-01-02T03:04:05Z","next-run":"2020-01-03T03:04:05Z"}})",
       {"scheduled: nightly (suspended)", "last run: Thu Jan 02 03:04:05 2020 (UTC) (completed)",
        "next run: Fri Jan 03 03:04:05 2020 (UTC)"}},
      {R"({"name":"c","status":"s","instances":[],"scheduled":{"config":"hourly","suspended":false,"last-run":"2020-01-02T03:04:05Z"}})",
       {"scheduled: hourly", "last run: Thu Jan 02 03:04:05 2020 (UTC)"}},
  };
  // The expected times end in "(UTC)", so the zone has to be set, and reread by tzset, before the
  // first case is formatted.
  support::SetEnv("TZ", "UTC");
  tzset();
  for (const Case& c : cases) EXPECT_EQ(TextsOf(commands::list::formatHealth(Status(c.status))), c.lines) << c.status;
}

// Six ingresses give four lines. A url wins over host and port, a port that is 0 or absent is
// dropped along with its colon, and an entry with neither url nor host is skipped even when it is
// ready.
TEST_F(ComponentFormat, Ingress) {
  auto status = Status(R"({"name":"c","status":"s","instances":[],"ingresses":[
      {"url":"https://u.example","host":"h","port":1,"ready":true},
      {"host":"h","port":8080,"ready":false},
      {"host":"h","port":0,"ready":true},
      {"host":"h2","ready":false},
      {"url":"","host":"","port":80,"ready":true},
      {"ready":true}]})");
  EXPECT_EQ(TextsOf(commands::list::formatIngress(status)),
            (Texts{"https://u.example (ready)", "h:8080 (not ready)", "h (ready)", "h2 (not ready)"}));
  EXPECT_TRUE(commands::list::formatIngress(Status(R"({"name":"c","status":"s","instances":[]})")).empty());
}

TEST_F(ComponentFormat, Colours) {
  vandrel::DeployedComponent component;
  struct Case {
    const char* status;
    Cell shown;
  } cases[] = {{"deployed", Cell("deployed", "32")}, {"failed", Cell("failed", "31")},
               {"pending", Cell("pending", "33")}};
  for (const Case& c : cases) {
    component.SetStatus(c.status);
    EXPECT_EQ(commands::list::formatStatus(component), c.shown) << c.status;
  }
  auto status = Status(R"({"name":"c","status":"s","instances":[],"ingresses":[{"url":"u","ready":true},{"url":"v","ready":false}],
                           "scheduled":{"config":"n","suspended":true}})");
  // Only the word inside the parentheses carries a colour; the address and the parentheses are
  // joined on as plain text.
  EXPECT_EQ(commands::list::formatIngress(status),
            (Lines{"u (" + Cell("ready", "32") + ")", "v (" + Cell("not ready", "33") + ")"}));
  EXPECT_EQ(commands::list::formatHealth(status), Lines{"scheduled: n (" + Cell("suspended", "33") + ")"});
}

// The name takes the first row and the status the second, so a block has the largest of 2, the
// health lines and the ingress lines: 1 and 3 give three rows. The shorter columns are filled with
// empty cells.
TEST_F(ComponentFormat, BlockHasAtLeastTwoRows) {
  struct Case {
    Lines health, ingress;
    std::vector<commands::list::Row> rows;
  } cases[] = {
      {{"h1"}, {}, {{"c", "h1", ""}, {"s", "", ""}}},
      {{"h1"}, {"i1", "i2", "i3"}, {{"c", "h1", "i1"}, {"s", "", "i2"}, {"", "", "i3"}}},
      {{"h1", "h2", "h3"}, {"i1"}, {{"c", "h1", "i1"}, {"s", "h2", ""}, {"", "h3", ""}}},
  };
  for (const Case& c : cases) {
    // The function appends to what it is given, so each case starts from an empty vector.
    std::vector<commands::list::Row> rows;
    commands::list::appendComponentBlock(rows, "c", "s", c.health, c.ingress);
    EXPECT_EQ(rows, c.rows);
  }
}

}  // namespace
