// The cells of the component table: health and ingress lines, colours, and the block layout.

#include <gtest/gtest.h>

#include "commands/list/component_format.hpp"
#include "message/output.hpp"
#include "vandrel/json_codec.hpp"

namespace {

using Lines = std::vector<std::string>;

vandrel::DeployedComponentStatus Status(const std::string& json) {
  vandrel::DeployedComponentStatus status;
  EXPECT_FALSE(vandrel::FromJsonText(json, status)) << json;
  return status;
}

class ComponentFormat : public testing::Test {
 protected:
  void SetUp() override { message::SetColor(false); }
  void TearDown() override { message::SetColor(false); }
};

TEST_F(ComponentFormat, Health) {
  struct Case {
    const char* status;
    Lines lines;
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
  setenv("TZ", "UTC", 1);
  tzset();
  for (const Case& c : cases) EXPECT_EQ(commands::list::formatHealth(Status(c.status)), c.lines) << c.status;
}

TEST_F(ComponentFormat, Ingress) {
  auto status = Status(R"({"name":"c","status":"s","instances":[],"ingresses":[
      {"url":"https://u.example","host":"h","port":1,"ready":true},
      {"host":"h","port":8080,"ready":false},
      {"host":"h","port":0,"ready":true},
      {"host":"h2","ready":false},
      {"url":"","host":"","port":80,"ready":true},
      {"ready":true}]})");
  EXPECT_EQ(commands::list::formatIngress(status),
            (Lines{"https://u.example (ready)", "h:8080 (not ready)", "h (ready)", "h2 (not ready)"}));
  EXPECT_TRUE(commands::list::formatIngress(Status(R"({"name":"c","status":"s","instances":[]})")).empty());
}

TEST_F(ComponentFormat, Colours) {
  message::SetColor(true);
  vandrel::DeployedComponent component;
  struct Case {
    const char* status;
    const char* shown;
  } cases[] = {{"deployed", "\x1b[32mdeployed\x1b[0m"}, {"failed", "\x1b[31mfailed\x1b[0m"},
               {"pending", "\x1b[33mpending\x1b[0m"}};
  for (const Case& c : cases) {
    component.SetStatus(c.status);
    EXPECT_EQ(commands::list::formatStatus(component), c.shown);
  }
  auto status = Status(R"({"name":"c","status":"s","instances":[],"ingresses":[{"url":"u","ready":true},{"url":"v","ready":false}],
                           "scheduled":{"config":"n","suspended":true}})");
  EXPECT_EQ(commands::list::formatIngress(status), (Lines{"u (\x1b[32mready\x1b[0m)", "v (\x1b[33mnot ready\x1b[0m)"}));
  EXPECT_EQ(commands::list::formatHealth(status), Lines{"scheduled: n (\x1b[33msuspended\x1b[0m)"});
}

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
    std::vector<commands::list::Row> rows;
    commands::list::appendComponentBlock(rows, "c", "s", c.health, c.ingress);
    EXPECT_EQ(rows, c.rows);
  }
}

}  // namespace
