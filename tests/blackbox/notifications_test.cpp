// "vandrel notifications project" against the fake platform: pages in time order with the label
// of each type, raw pages, the project fallback, following in arrival order and its interrupt.

#include <csignal>

#include "feed_fixture.hpp"

namespace {

using blackbox::Entries;
using blackbox::PageRequest;
using testing::HasSubstr;

// Checks what the command prints, its exit code and the requests it sends for one project. Each
// test first scripts the platform's answer for this path, then runs the program and compares. The
// handler gets each request's query, so a test can page by "from" or decide by "since". Requests
// add up over a test, which lets later checks prove that a run sent none.
const std::string kNotifications = "/pipeline/projects/p1/notifications";

// The time `minutes` ago, as the platform writes it.
std::string MinutesAgo(int minutes) {
  // Whole seconds, as FromUnix is given a Unix time. A negative argument lies ahead:
  // MinutesAgo(-60) is one hour from now.
  auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  return vandrel::Timestamp::FromUnix(now.count() - 60 * minutes).Format().value;
}

// Type and message are pasted into the JSON without escaping, so they must hold no quotes or
// backslashes.
std::string Notification(const std::string& type, int minutesAgo, const std::string& message) {
  return R"({"type":")" + type + R"(","code":"C1","message":")" + message + R"(","timestamp":")" +
         MinutesAgo(minutesAgo) + R"(","context":{"build":"b1"}})";
}

class Notifications : public blackbox::FeedCommands {};

TEST_F(Notifications, EachPageInTimeOrderWithTheLabelOfItsType) {
  // Newest first, so the expected output is the exact reverse and printing in the order received
  // would fail. The type "x" is an unknown one, which gets the INFO label.
  const std::string page = "[" + Notification("x", 1, "odd type") + "," + Notification("info", 2, "note") + "," +
                           Notification("ok", 3, "deployed") + "," + Notification("warning", 4, "slow") + "," +
                           Notification("error", 5, "build failed") + "]";
  Pages(kNotifications, [page](const PageRequest&) { return R"({"total":5,"entries":)" + page + "}"; });
  auto result = Run({"notifications", "project", "p1"});
  EXPECT_EQ(result.exitCode, 0) << result.err << "an error notification is no failure";
  EXPECT_EQ(result.out,
            "  ERROR   5 minutes ago: build failed\n"
            " WARNING  4 minutes ago: slow\n"
            " SUCCESS  3 minutes ago: deployed\n"
            " INFO  2 minutes ago: note\n"
            " INFO  1 minute ago: odd type\n");
}

TEST_F(Notifications, PagesByTheTotalWithoutAQuery) {
  Pages(kNotifications, [](const PageRequest& r) {
    // With a total of 250 the answers hold 100, 100 and min(100, 250 - 200) = 50 entries.
    int from = std::stoi(r.Value("from"));
    return R"({"total":250,"entries":)" +
           Entries(from, std::min(100, 250 - from),
                   R"({"type":"info","code":"c","message":"mN","timestamp":"2024-05-01T10:00:00Z"})") +
           "}";
  });
  auto result = Run({"notifications", "project", "p1"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The list is compared whole: no fourth request may follow once 200 + 50 reaches the total.
  // Without a query "since" is the zero time, with its colons percent-encoded.
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "GET /v1" + kNotifications + "?from=0&since=0001-01-01T00%3A00%3A00Z&size=100",
                         "GET /v1" + kNotifications + "?from=100&since=0001-01-01T00%3A00%3A00Z&size=100",
                         "GET /v1" + kNotifications + "?from=200&since=0001-01-01T00%3A00%3A00Z&size=100"}));
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 250);
}

TEST_F(Notifications, RawOutputIsOneSortedArrayPerPage) {
  Pages(kNotifications, [](const PageRequest& r) {
    // A total of 101 is one more than the page size of 100, which forces a second request although
    // the first page holds just two entries.
    return r.Value("from") == "0"
               ? R"({"total":101,"entries":[{"type":"ok","code":"c","message":"late","timestamp":"2024-05-01T11:00:00Z"},
                    {"type":"ok","code":"c","message":"early","timestamp":"2024-05-01T10:00:00Z"}]})"
               : R"({"total":101,"entries":[{"type":"info","code":"c","message":"last","timestamp":"2024-05-01T12:00:00Z"}]})";
  });
  auto result = Run({"notifications", "project", "p1", "-o", "json"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Sorting stays within a page: "early" moves before "late", while "last" keeps its own array on
  // its own line.
  EXPECT_EQ(result.out,
            R"([{"code":"c","message":"early","timestamp":"2024-05-01T10:00:00Z","type":"ok"},)"
            R"({"code":"c","message":"late","timestamp":"2024-05-01T11:00:00Z","type":"ok"}])"
            "\n"
            R"([{"code":"c","message":"last","timestamp":"2024-05-01T12:00:00Z","type":"info"}])"
            "\n");
}

TEST_F(Notifications, TheProjectFallsBackToTheDefault) {
  // The answer has no "entries" at all, which counts as nothing found: a warning and exit code 0.
  Pages(kNotifications, [](const PageRequest&) { return R"({"total":0})"; });
  Configure("p1");
  auto result = Run({"notifications", "project", ""});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, " WARNING  Could not find any notifications\n");
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_THAT(Calls()[0], HasSubstr("GET /v1" + kNotifications + "?"));

  // With the default cleared too, an empty argument leaves no project to ask for.
  Configure("");
  auto missing = Run({"notifications", "project", ""});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_THAT(missing.out, HasSubstr(blackbox::kMissingProjectError));
  EXPECT_EQ(Run({"notifications", "project"}).exitCode, 1) << "the argument is required";
  // Still the one request of the first run: both failing runs ended before reaching the platform.
  EXPECT_EQ(Calls().size(), 1u);

  Reply("GET", kNotifications, blackbox::ErrorEnvelope(403, "not a member"));
  auto denied = Run({"notifications", "project", "p1"});
  EXPECT_EQ(denied.exitCode, 1);
  EXPECT_EQ(denied.out, "  ERROR   Failed to get notifications: not a member\n");
}

TEST_F(Notifications, FollowsInArrivalOrderAnchoredOnTheNewest) {
  // Newer than the start, which anchors following when paging found nothing.
  const vandrel::Timestamp early = vandrel::Timestamp::Parse(MinutesAgo(-60)).value;
  const vandrel::Timestamp late = vandrel::Timestamp::Parse(MinutesAgo(-120)).value;
  Pages(kNotifications, [=](const PageRequest& r) {
    vandrel::Timestamp since = vandrel::Timestamp::Parse(r.Value("since")).value;
    // The paging request has a zero "since" and finds nothing. The next, anchored on the start,
    // gets both entries; the third, anchored on "late", gets none, so nothing is printed twice.
    if (since.IsZero() || since.UnixSeconds() >= late.UnixSeconds()) return std::string(R"({"total":0})");
    return R"({"total":2,"entries":[{"type":"ok","code":"c","message":"late","timestamp":")" + late.Format().value +
           R"("},{"type":"ok","code":"c","message":"early","timestamp":")" + early.Format().value + R"("}]})";
  });
  auto child = Start({"notifications", "project", "p1", "--follow", "-o", "json"});
  // The third request is the first to carry the new anchor, so the interrupt must wait for it or
  // Seen()[2] below would not exist.
  ASSERT_TRUE(WaitForRequests(3));
  child.Signal(SIGINT);
  EXPECT_EQ(child.Wait(), 1);
  std::string out = child.Out();
  EXPECT_THAT(out, HasSubstr(" from now: late\n"));
  EXPECT_LT(out.find(": late\n"), out.find(": early\n")) << "lines, not raw output, in the order received";
  EXPECT_THAT(out, HasSubstr("\n  ERROR   aborted\n"));
  EXPECT_EQ(Seen()[2].Value("since"), late.Format().value) << "the newest of the page, not the last";
}

}  // namespace
