// Log and notification pages: the query always sent, the lower bound, and the refusals before
// any request.

#include <gtest/gtest.h>

#include "on_fake.hpp"
#include "operations/logs.hpp"
#include "support/fake_clock.hpp"

namespace {

using ops_test::Of;
using ops_test::Sent;
using namespace operations;

// 2026-01-01T00:10:00Z on the fake clock.
const vandrel::Timestamp kNow = vandrel::Timestamp::FromUnix(1767226200);
// Lower bound that goes out when neither a span nor a time is given: the zero time of year 1, so
// `since` is part of the query even then. The colons stand as %3A because the targets are compared
// in their encoded form.
const std::string kZero = "0001-01-01T00%3A00%3A00Z";
// Keys are sorted and unspaced here, since results are compared as the text they are encoded to.
const std::string kLogs = R"({"entries":[{"log":"hello"}],"total":1})";
const std::string kNotes = R"({"total":0})";

class Logs : public ops_test::OnFake {
 protected:
  // A span such as "2m4s" is counted back from the context's clock, so its bound can be predicted
  // only with the clock held at kNow.
  vandrel::Context Timed() { return support::WithFakeClock(ctx, kNow).first; }
};

TEST_F(Logs, PagesOnTheWire) {
  const std::string c = "/v1/pipeline/projects/p/stages/s/components/web/logs";
  const std::string st = "/v1/pipeline/projects/p/stages/s/logs";
  const std::string b = "/v1/pipeline/projects/p/builds/b1/logs";
  const std::string n = "/v1/pipeline/projects/p/notifications";
  // Replies are scripted by path without the query, so one reply for the notifications path serves
  // its three rows.
  for (const auto& path : {c, st, b}) ReplyJson("GET", path, kLogs);
  ReplyJson("GET", n, kNotes);
  // One set of options serves three calls, and each takes what its path needs: the build path
  // carries neither the stage nor the component set here. Size 0 stands for the default of 100.
  const LogsOptions all{"p", "s", "web", "b1", "", "", 0};
  struct Case {
    const char* name;
    std::function<ops_test::Outcome()> run;
    std::string target;
  };
  // Notifications have no `query` key. A time without seconds goes out with ":00" added, and a
  // span may cross the year: 00:10:00 less 1h is 23:10:00 on 2025-12-31.
  const Case cases[] = {
      {"component, defaults", [&] { return Of(GetComponentLogs(Timed(), *client, all)); },
       c + "?from=0&query=&since=" + kZero + "&size=100"},
      {"stage, size and query",
       [&] {
         LogsOptions o = all;
         o.Size = 7;
         o.Query = "err or";
         return Of(GetStageLogs(Timed(), *client, o));
       },
       st + "?from=0&query=err+or&since=" + kZero + "&size=7"},
      {"build, since a span ago, negative size",
       [&] {
         // 00:10:00 less 2m4s is 00:07:56. A negative size gets the default 100, as zero does.
         LogsOptions o = all;
         o.Since = "2m4s";
         o.Size = -3;
         return Of(GetBuildLogs(Timed(), *client, o));
       },
       b + "?from=0&query=&since=2026-01-01T00%3A07%3A56Z&size=100"},
      {"notifications, defaults", [&] { return Of(GetProjectNotifications(Timed(), *client, {"p", "", "", 0, 0})); },
       n + "?from=0&since=" + kZero + "&size=100"},
      {"notifications, page and time",
       [&] { return Of(GetProjectNotifications(Timed(), *client, {"p", "", "2022-03-29T14:35Z", 200, 50})); },
       n + "?from=200&since=2022-03-29T14%3A35%3A00Z&size=50"},
      {"notifications, span",
       [&] { return Of(GetProjectNotifications(Timed(), *client, {"p", "1h", "", 0, 0})); },
       n + "?from=0&since=2025-12-31T23%3A10%3A00Z&size=100"},
  };
  for (const Case& row : cases) {
    // The fake records requests through the whole test, so the mark taken before the call cuts out
    // this row's own.
    std::size_t mark = Mark();
    auto got = row.run();
    EXPECT_EQ(got.error, "") << row.name;
    EXPECT_TRUE(got.result == kLogs || got.result == kNotes) << row.name;
    EXPECT_EQ(SentFrom(mark), (std::vector<Sent>{{"GET", row.target, ""}})) << row.name;
  }
  // An error answer with messages gives their text; one without, like the "{}" below, falls back
  // to the status line.
  ReplyJson("GET", c, R"({"messages":[{"type":"error","message":"no such component"}]})", 404);
  EXPECT_EQ(Of(GetComponentLogs(ctx, *client, all)).error, "failed to get component logs: no such component");
  ReplyJson("GET", n, "{}", 500);
  EXPECT_EQ(Of(GetProjectNotifications(ctx, *client, {"p", "", "", 0, 0})).error,
            "failed to get project notifications: 500 Internal Server Error");
}

TEST_F(Logs, UnreadableBoundsAreRefusedBeforeAnyRequest) {
  struct Case {
    std::function<ops_test::Outcome()> run;
    std::string error;
  };
  // In the row with both bounds each one is readable alone, so the refusal comes from the pair. A
  // quote inside a refused value is escaped in the error text.
  const Case cases[] = {
      {[&] { return Of(GetComponentLogs(ctx, *client, {"p", "s", "c", "", "", "abc", 0})); },
       R"(could not parse 'since' duration "abc" (examples: "2m4s", "30d8h5m20s"))"},
      {[&] { return Of(GetStageLogs(ctx, *client, {"p", "s", "", "", "", "5 minutes", 0})); },
       R"(could not parse 'since' duration "5 minutes" (examples: "2m4s", "30d8h5m20s"))"},
      {[&] { return Of(GetProjectNotifications(ctx, *client, {"p", "2m", "2022-03-29T14:35Z", 0, 0})); },
       "since and since_time are mutually exclusive"},
      {[&] { return Of(GetProjectNotifications(ctx, *client, {"p", "x\"y", "", 0, 0})); },
       R"(could not parse 'since' duration "x\"y" (examples: "2m4s", "30d8h5m20s"))"},
      {[&] { return Of(GetProjectNotifications(ctx, *client, {"p", "", "29.03.2022", 0, 0})); },
       R"(could not parse 'since_time' timestamp "29.03.2022" (examples: "2022-03-29T14:35Z", "2022-03-29T16:35+02:00"))"},
  };
  for (const Case& c : cases) {
    auto got = c.run();
    EXPECT_EQ(got.error, c.error);
    EXPECT_EQ(got.result, std::nullopt);
  }
  // No row may send anything, so one look after the loop covers them all.
  EXPECT_TRUE(fake.Requests().empty());
}

}  // namespace
