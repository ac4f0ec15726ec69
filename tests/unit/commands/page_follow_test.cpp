// The paging and follow loop on a scripted feed and a fake clock: the offsets and since values it
// asks for, the pauses it takes, where its anchor goes, and how it ends.

#include "commands/page_follow.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

#include "support/capture_output.hpp"
#include "support/fake_clock.hpp"
#include "utils/check.hpp"

namespace {

using namespace std::chrono_literals;
using vandrel::LogEntry;
using vandrel::LogResult;
using vandrel::Timestamp;

// The anchor's start: 2026-01-02T00:00:00Z.
const Timestamp kNow = Timestamp::FromUnix(1767312000);

Timestamp At(const std::string& text) { return Timestamp::Parse(text).value; }

LogEntry Entry(const std::string& time, const std::string& log = "x") {
  LogEntry entry;
  if (!time.empty()) entry.SetTimestamp(At(time));
  entry.SetLog(log);
  return entry;
}

vandrel::ApiResult<std::optional<LogResult>> Page(std::int32_t total, std::vector<LogEntry> entries) {
  LogResult page;
  page.SetTotal(total);
  page.SetEntries(vandrel::List<LogEntry>(entries.begin(), entries.end()));
  return {page, std::nullopt, {}};
}

// A clock that ends the loop at the sleep after `sleeps` of them, as an interrupt would.
class StoppingClock : public support::FakeClock {
 public:
  StoppingClock(int sleeps) : FakeClock(kNow), left_(sleeps) {}
  vandrel::Error Sleep(const vandrel::Context& ctx, std::chrono::nanoseconds duration) const override {
    if (left_-- == 0) return vandrel::NewError("stopped");
    return FakeClock::Sleep(ctx, duration);
  }

 private:
  mutable int left_;
};

struct Request {
  std::string since;
  std::optional<std::int32_t> from;
  bool operator==(const Request&) const = default;
};
void PrintTo(const Request& r, std::ostream* os) {
  *os << r.since << " from " << (r.from ? std::to_string(*r.from) : "unset");
}

class PageFollow : public testing::Test {
 protected:
  // Answers the requests with `answers` in turn; past the end, empty pages.
  void Answers(std::deque<vandrel::ApiResult<std::optional<LogResult>>> answers) { answers_ = std::move(answers); }

  vandrel::Error Run(bool follow, int sleeps = 0, Timestamp since = {}) {
    clock_ = std::make_shared<StoppingClock>(sleeps);
    commands::Feed<LogResult> feed{
        .fetch =
            [this](const Timestamp& after, std::optional<std::int32_t> from) {
              requests.push_back({after.Format().value, from});
              if (answers_.empty()) return Page(0, {});
              auto answer = std::move(answers_.front());
              answers_.pop_front();
              return answer;
            },
        .time = [](const LogEntry& e) { return e.GetTimestamp(); },
        .print = [this](const LogEntry& e) { printed.push_back(e.GetLog()); },
        .showPage = showPage,
        .failure = "Failed to get logs",
        .emptyWarning = "Could not find any logs",
    };
    return commands::PageAndFollow(utils::WithClock(vandrel::Context(), clock_), feed, {since, kNow, follow});
  }
  std::vector<std::chrono::nanoseconds> Sleeps() const { return clock_->Sleeps(); }

  testing_support::CapturedOutput output;
  std::vector<Request> requests;
  std::vector<std::string> printed;
  std::function<utils::RawOutput(vandrel::List<LogEntry>&)> showPage;

 private:
  std::deque<vandrel::ApiResult<std::optional<LogResult>>> answers_;
  std::shared_ptr<StoppingClock> clock_;
};

TEST_F(PageFollow, PagesWhileTheTotalSaysThereIsMore) {
  // The second page holds no entries but still moves the offset; the total grows on the way.
  Answers({Page(150, {Entry("2024-05-01T10:00:00Z", "a")}), Page(250, {}), Page(250, {Entry("", "c")})});
  EXPECT_FALSE(Run(false));
  EXPECT_EQ(requests, (std::vector<Request>{{"0001-01-01T00:00:00Z", 0}, {"0001-01-01T00:00:00Z", 100},
                                            {"0001-01-01T00:00:00Z", 200}}));
  EXPECT_EQ(printed, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(output.Out(), "");
}

TEST_F(PageFollow, NothingFoundWarnsOnceWithoutFollow) {
  EXPECT_FALSE(Run(false, 0, At("2022-03-29T14:35:00Z")));
  EXPECT_EQ(requests, (std::vector<Request>{{"2022-03-29T14:35:00Z", 0}}));
  EXPECT_EQ(output.Out(), " WARNING  Could not find any logs\n");
}

TEST_F(PageFollow, RestartsFromTheNewestLineAfterTenThousand) {
  std::deque<vandrel::ApiResult<std::optional<LogResult>>> pages;
  for (int i = 0; i < 100; ++i) {
    std::vector<LogEntry> entries(100, Entry("2024-05-01T10:00:00.000000001Z"));
    // The newest line is not the last one of its page.
    if (i == 57) entries[3] = Entry("2024-05-01T10:00:00.123456789Z");
    pages.push_back(Page(10050, entries));
  }
  pages.push_back(Page(1, {Entry("2024-05-01T10:00:01Z")}));
  Answers(std::move(pages));
  EXPECT_FALSE(Run(false));
  ASSERT_EQ(requests.size(), 101u);
  EXPECT_EQ(requests[99], (Request{"0001-01-01T00:00:00Z", 9900}));
  EXPECT_EQ(requests[100], (Request{"2024-05-01T10:00:00.124456789Z", 0}));
  EXPECT_EQ(printed.size(), 10001u);
  EXPECT_EQ(output.Out(), "") << "no warning once lines were found";
}

TEST_F(PageFollow, RawPagesMoveNeitherTheAnchorNorTheCount) {
  showPage = [](vandrel::List<LogEntry>&) { return utils::RawOutput{true, {}}; };
  std::deque<vandrel::ApiResult<std::optional<LogResult>>> pages;
  for (int i = 0; i < 101; ++i) pages.push_back(Page(10050, {Entry("2024-05-01T10:00:00Z")}));
  Answers(std::move(pages));
  EXPECT_EQ(Run(true, 1).Message(), "stopped");
  ASSERT_EQ(requests.size(), 102u);
  EXPECT_EQ(requests[100], (Request{"0001-01-01T00:00:00Z", 10000})) << "no restart";
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(Sleeps(), std::vector<std::chrono::nanoseconds>{1s});
}

TEST_F(PageFollow, FollowsAtItsPaceAndTheAnchorOnlyMovesForward) {
  Answers({
      Page(1, {Entry("2024-05-01T10:00:00.123456789+02:00", "paged")}),
      Page(2, {Entry("2024-05-01T10:00:05Z", "new"), Entry("2024-05-01T10:00:03Z", "older")}),
      Page(0, {}),
      // Neither an entry without a time nor an older one sends the anchor back.
      Page(2, {Entry("", "no time"), Entry("2024-05-01T09:00:00Z", "old")}),
      {std::nullopt, std::nullopt, vandrel::NewError("connection refused")},
      Page(1, {Entry("2024-05-01T10:00:09Z", "back")}),
  });
  vandrel::Error err = Run(true, 6);
  EXPECT_EQ(err.Message(), "stopped");
  EXPECT_EQ(requests, (std::vector<Request>{
                          {"0001-01-01T00:00:00Z", 0},
                          {"2024-05-01T10:00:00.124456789+02:00", std::nullopt},
                          {"2024-05-01T10:00:05.001Z", std::nullopt},
                          {"2024-05-01T10:00:05.002Z", std::nullopt},
                          {"2024-05-01T10:00:05.003Z", std::nullopt},
                          {"2024-05-01T10:00:05.004Z", std::nullopt},
                          {"2024-05-01T10:00:09.001Z", std::nullopt},
                      }));
  EXPECT_EQ(Sleeps(), (std::vector<std::chrono::nanoseconds>{1s, 100ms, 3s, 100ms, 3s, 100ms}));
  EXPECT_EQ(printed, (std::vector<std::string>{"paged", "new", "older", "no time", "old", "back"}));
  EXPECT_EQ(output.Out(), "") << "a lost platform is only logged";
}

TEST_F(PageFollow, WithoutLinesFollowingStartsAtTheStartTime) {
  EXPECT_EQ(Run(true, 2).Message(), "stopped");
  EXPECT_EQ(requests, (std::vector<Request>{{"0001-01-01T00:00:00Z", 0},
                                            {"2026-01-02T00:00:00.001Z", std::nullopt},
                                            {"2026-01-02T00:00:00.002Z", std::nullopt}}));
  EXPECT_EQ(Sleeps(), (std::vector<std::chrono::nanoseconds>{1s, 3s}));
  EXPECT_EQ(output.Out(), "") << "no warning while following";
}

vandrel::ApiResult<std::optional<LogResult>> Envelope() {
  vandrel::HttpResponse response;
  response.statusCode = 500;
  response.body = R"({"messages":[{"type":"error","message":"gone"}]})";
  return {std::nullopt, response, vandrel::NewError("500 Internal Server Error")};
}

TEST_F(PageFollow, ThePlatformsMessagesEndPaging) {
  Answers({Envelope()});
  vandrel::Error err = Run(false);
  EXPECT_TRUE(err.As<utils::Reported>()) << err.Message();
  EXPECT_EQ(output.Out(), "  ERROR   Failed to get logs: gone\n");
}

TEST_F(PageFollow, ThePlatformsMessagesEndFollowing) {
  Answers({Page(0, {}), Envelope()});
  vandrel::Error err = Run(true, 5);
  EXPECT_TRUE(err.As<utils::Reported>()) << err.Message();
  EXPECT_EQ(requests.size(), 2u);
  EXPECT_EQ(output.Out(), "  ERROR   interrupted: gone\n");
}

}  // namespace
