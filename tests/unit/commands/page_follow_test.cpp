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

// Takes the parsed value and does not look at the parse's error, so the texts given here have to
// be well-formed times.
Timestamp At(const std::string& text) { return Timestamp::Parse(text).value; }

// An empty time leaves the timestamp unset instead of parsing "", which is how the tests make a
// line that has no time. The default log text serves where a test counts lines but does not
// compare them.
LogEntry Entry(const std::string& time, const std::string& log = "x") {
  LogEntry entry;
  if (!time.empty()) entry.SetTimestamp(At(time));
  entry.SetLog(log);
  return entry;
}

// The total is given apart from the entries, so a page can claim more than it carries: Page(150,
// one entry) tells the loop that lines remain past the first hundred, and Page(250, {}) is empty
// without being the end.
vandrel::ApiResult<std::optional<LogResult>> Page(std::int32_t total, std::vector<LogEntry> entries) {
  LogResult page;
  page.SetTotal(total);
  page.SetEntries(vandrel::List<LogEntry>(entries.begin(), entries.end()));
  return {page, std::nullopt, {}};
}

// A clock that ends the loop at the sleep after `sleeps` of them, as an interrupt would.
class StoppingClock : public support::FakeClock {
 public:
  // The clock starts at kNow, and `sleeps` is how many pauses are let through before the one that
  // ends the loop. With 0 the very first pause ends it.
  StoppingClock(int sleeps) : FakeClock(kNow), left_(sleeps) {}
  // The count is tested before it drops, and the ending sleep returns before the fake clock sees
  // it. With 2, two pauses are recorded and the third returns "stopped", so Sleeps() lists the
  // completed pauses alone.
  vandrel::Error Sleep(const vandrel::Context& ctx, std::chrono::nanoseconds duration) const override {
    if (left_-- == 0) return vandrel::NewError("stopped");
    return FakeClock::Sleep(ctx, duration);
  }

 private:
  // Mutable because Sleep is const in the base class and still has to count down.
  mutable int left_;
};

// One call of the feed's fetch. The since value is kept as text so that its offset and nanoseconds
// are compared too, and `from` stays optional because an unset offset (the first request of a
// poll) differs from 0 (the first page).
struct Request {
  std::string since;
  std::optional<std::int32_t> from;
  bool operator==(const Request&) const = default;
};
// GoogleTest finds this by the argument's type and uses it when a comparison of requests fails,
// instead of dumping bytes.
void PrintTo(const Request& r, std::ostream* os) {
  *os << r.since << " from " << (r.from ? std::to_string(*r.from) : "unset");
}

// Runs PageAndFollow on a feed whose answers come from a queue and whose printed lines land in a
// vector. A test queues its answers, calls Run once, then compares requests, printed lines, pauses
// and message output.
class PageFollow : public testing::Test {
 protected:
  // Answers the requests with `answers` in turn; past the end, empty pages.
  void Answers(std::deque<vandrel::ApiResult<std::optional<LogResult>>> answers) { answers_ = std::move(answers); }

  // The defaults suit paging without following: since is the zero time, and with no sleeps allowed
  // any pause would turn the result into the error "stopped". A plain EXPECT_FALSE on the result
  // therefore also shows that the loop did not pause.
  vandrel::Error Run(bool follow, int sleeps = 0, Timestamp since = {}) {
    clock_ = std::make_shared<StoppingClock>(sleeps);
    commands::Feed<LogResult> feed{
        .fetch =
            [this](const Timestamp& after, std::optional<std::int32_t> from) {
              // Recorded before the answer is chosen, so requests past the end of the script are
              // counted as well. The zero time formats as 0001-01-01T00:00:00Z, which is what the
              // tests expect for "no since".
              requests.push_back({after.Format().value, from});
              // A used-up script looks like a platform with nothing new, so a following loop polls
              // on until the clock stops it.
              if (answers_.empty()) return Page(0, {});
              // Moved out before the pop, because pop_front destroys the element.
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
    // The loop gets its clock through the context, so its pauses reach StoppingClock and take no
    // real time. kNow is the time following starts from when paging has shown no line.
    return commands::PageAndFollow(utils::WithClock(vandrel::Context(), clock_), feed, {since, kNow, follow});
  }
  // Valid after Run alone, since Run makes the clock.
  std::vector<std::chrono::nanoseconds> Sleeps() const { return clock_->Sleeps(); }

  testing_support::CapturedOutput output;
  std::vector<Request> requests;
  std::vector<std::string> printed;
  // Empty unless a test sets it, and copied into the feed by Run, so it has to be set before that
  // call.
  std::function<utils::RawOutput(vandrel::List<LogEntry>&)> showPage;

 private:
  std::deque<vandrel::ApiResult<std::optional<LogResult>>> answers_;
  std::shared_ptr<StoppingClock> clock_;
};

// The offset moves by the page size of 100, whatever a page holds: 100 is below 150, so a second
// page is asked for; 200 is below the grown total of 250, so a third; 300 is past it and paging
// ends. The since value stays as it was, although line "a" has a time.
TEST_F(PageFollow, PagesWhileTheTotalSaysThereIsMore) {
  // The second page holds no entries but still moves the offset; the total grows on the way.
  Answers({Page(150, {Entry("2024-05-01T10:00:00Z", "a")}), Page(250, {}), Page(250, {Entry("", "c")})});
  EXPECT_FALSE(Run(false));
  EXPECT_EQ(requests, (std::vector<Request>{{"0001-01-01T00:00:00Z", 0}, {"0001-01-01T00:00:00Z", 100},
                                            {"0001-01-01T00:00:00Z", 200}}));
  EXPECT_EQ(printed, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(output.Out(), "");
}

// The given since value goes to the platform unchanged, and the warning comes from the feed's
// emptyWarning.
TEST_F(PageFollow, NothingFoundWarnsOnceWithoutFollow) {
  EXPECT_FALSE(Run(false, 0, At("2022-03-29T14:35:00Z")));
  EXPECT_EQ(requests, (std::vector<Request>{{"2022-03-29T14:35:00Z", 0}}));
  EXPECT_EQ(output.Out(), " WARNING  Could not find any logs\n");
}

// Offsets run from 0 to 9900 in 100 requests. The next would be 10000; instead the loop starts
// over at offset 0 with the newest time it has shown as since. The count of 10001 is 100 pages of
// 100 lines plus the one line of the restarted query.
TEST_F(PageFollow, RestartsFromTheNewestLineAfterTenThousand) {
  std::deque<vandrel::ApiResult<std::optional<LogResult>>> pages;
  for (int i = 0; i < 100; ++i) {
    std::vector<LogEntry> entries(100, Entry("2024-05-01T10:00:00.000000001Z"));
    // The newest line is not the last one of its page.
    if (i == 57) entries[3] = Entry("2024-05-01T10:00:00.123456789Z");
    // The total lies above the 10000 lines of these pages, so the loop still has lines to fetch
    // when it reaches the restart.
    pages.push_back(Page(10050, entries));
  }
  // A total of 1 is below the next offset, which ends paging after the restart.
  pages.push_back(Page(1, {Entry("2024-05-01T10:00:01Z")}));
  Answers(std::move(pages));
  EXPECT_FALSE(Run(false));
  ASSERT_EQ(requests.size(), 101u);
  EXPECT_EQ(requests[99], (Request{"0001-01-01T00:00:00Z", 9900}));
  EXPECT_EQ(requests[100], (Request{"2024-05-01T10:00:00.123456789Z", 0})) << "again from the newest time shown";
  EXPECT_EQ(printed.size(), 10001u);
  EXPECT_EQ(output.Out(), "") << "no warning once lines were found";
}

// When showPage has handled a page, its entries are neither printed one by one nor used for the
// newest time. Paging therefore goes straight past offset 10000, still with the zero since value.
TEST_F(PageFollow, RawPagesMoveNeitherTheAnchorNorTheCount) {
  showPage = [](vandrel::List<LogEntry>&) { return utils::RawOutput{true, {}}; };
  std::deque<vandrel::ApiResult<std::optional<LogResult>>> pages;
  // 101 pages, because offset 10000 is still below the total of 10050 and 10100 is not. The
  // request after these is the first poll, which finds the script empty.
  for (int i = 0; i < 101; ++i) pages.push_back(Page(10050, {Entry("2024-05-01T10:00:00Z")}));
  Answers(std::move(pages));
  EXPECT_EQ(Run(true, 1).Message(), "stopped");
  // 101 pages and one poll. That poll printed nothing, and the pause after it is the one that ends
  // the run.
  ASSERT_EQ(requests.size(), 102u);
  EXPECT_EQ(requests[100], (Request{"0001-01-01T00:00:00Z", 10000})) << "no restart";
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(Sleeps(), std::vector<std::chrono::nanoseconds>{1s});
}

// Shows the pauses and the since values together: 1s between paging and the first poll, 100ms
// after a poll that printed something, 3s after one that did not. An error without a platform
// response counts as an idle poll, and following goes on.
TEST_F(PageFollow, FollowsAtItsPaceFromTheNewestTimeShown) {
  Answers({
      Page(1, {Entry("2024-05-01T10:00:00.123456789+02:00", "paged")}),
      Page(2, {Entry("2024-05-01T10:00:05Z", "new"), Entry("2024-05-01T10:00:03Z", "older")}),
      Page(0, {}),
      // Neither an entry without a time, nor an older one, nor one shown before is printed, and
      // none of them sends the next request back into the history.
      Page(3, {Entry("", "no time"), Entry("2024-05-01T09:00:00Z", "old"), Entry("2024-05-01T10:00:05Z", "new")}),
      {std::nullopt, std::nullopt, vandrel::NewError("connection refused")},
      Page(1, {Entry("2024-05-01T10:00:09Z", "back")}),
  });
  // Six pauses let six polls through. The sixth finds the script used up, and the pause after it
  // stops the loop.
  vandrel::Error err = Run(true, 6);
  EXPECT_EQ(err.Message(), "stopped");
  // The first poll repeats the paged line's time with its +02:00 offset and all nine digits.
  // Afterwards since is 10:00:05, not the 10:00:03 of the line printed last, and it holds there
  // through the empty, stale and failed polls.
  EXPECT_EQ(requests, (std::vector<Request>{
                          {"0001-01-01T00:00:00Z", 0},
                          {"2024-05-01T10:00:00.123456789+02:00", std::nullopt},
                          {"2024-05-01T10:00:05Z", std::nullopt},
                          {"2024-05-01T10:00:05Z", std::nullopt},
                          {"2024-05-01T10:00:05Z", std::nullopt},
                          {"2024-05-01T10:00:05Z", std::nullopt},
                          {"2024-05-01T10:00:09Z", std::nullopt},
                      }));
  EXPECT_EQ(Sleeps(), (std::vector<std::chrono::nanoseconds>{1s, 100ms, 3s, 3s, 3s, 100ms}))
      << "a poll that printed nothing new waits the idle pause";
  EXPECT_EQ(printed, (std::vector<std::string>{"paged", "new", "older", "back"}));
  EXPECT_EQ(output.Out(), "") << "a lost platform is only logged";
}

// Makes `count` lines that share one time and differ in their number alone, so the time cannot
// tell which of them were shown.
std::vector<LogEntry> FollowLines(const std::string& time, const std::string& prefix, int first, int count) {
  std::vector<LogEntry> lines;
  for (int i = first; i < first + count; ++i) lines.push_back(Entry(time, prefix + std::to_string(i)));
  return lines;
}

// The texts of the lines FollowLines makes for the same arguments: ("a", 0, 3) gives a0, a1, a2.
std::vector<std::string> FollowTexts(const std::string& prefix, int first, int count) {
  std::vector<std::string> texts;
  for (int i = first; i < first + count; ++i) texts.push_back(prefix + std::to_string(i));
  return texts;
}

// Lines that share the newest time come back with every poll from that time, so they have to be
// recognised by their text. Of the 151 lines in the second poll "b" alone is new. The third poll's
// first page is full, so offset 100 is asked for although the total is 100; the repeated page
// prints nothing and ends that poll.
TEST_F(PageFollow, APollPagesOnAndPrintsNothingTwice) {
  const std::string t1 = "2026-01-02T00:00:05.5Z", t2 = "2026-01-02T00:00:06Z";
  std::vector<LogEntry> again = FollowLines(t1, "a", 100, 50);
  again.push_back(Entry(t1, "b"));
  Answers({
      Page(0, {}),
      // 150 lines of one time in one poll.
      Page(150, FollowLines(t1, "a", 0, 100)),
      Page(150, FollowLines(t1, "a", 100, 50)),
      // Asked again from that time, the platform gives them all again and one more of that time.
      Page(151, FollowLines(t1, "a", 0, 100)),
      Page(151, again),
      // A full page without a total beyond it, then the same page again.
      Page(100, FollowLines(t2, "c", 0, 100)),
      Page(100, FollowLines(t2, "c", 0, 100)),
  });
  EXPECT_EQ(Run(true, 4).Message(), "stopped");
  // One paging request, three polls of two pages each, and a last poll from t2. A poll's first
  // request has no offset, and its since value stays fixed for its second page.
  EXPECT_EQ(requests, (std::vector<Request>{{"0001-01-01T00:00:00Z", 0},
                                            {"2026-01-02T00:00:00Z", std::nullopt},
                                            {"2026-01-02T00:00:00Z", 100},
                                            {t1, std::nullopt},
                                            {t1, 100},
                                            {t1, std::nullopt},
                                            {t1, 100},
                                            {t2, std::nullopt}}));
  std::vector<std::string> expected = FollowTexts("a", 0, 150);
  expected.push_back("b");
  for (const std::string& c : FollowTexts("c", 0, 100)) expected.push_back(c);
  EXPECT_EQ(printed, expected);
  EXPECT_EQ(Sleeps(), (std::vector<std::chrono::nanoseconds>{1s, 100ms, 100ms, 100ms}));
}

// t2 is one nanosecond after t1, enough to make t1's three lines forgotten. Keeping the newest
// time's lines alone bounds the memory: a later request starts at that time, so older lines are
// refused by their time.
TEST(Shown, RemembersTheEntriesOfTheNewestTimeAlone) {
  const Timestamp t1 = At("2024-05-01T10:00:00Z"), t2 = At("2024-05-01T10:00:00.000000001Z");
  commands::Shown shown(kNow);
  shown.Answer();
  for (const char* line : {"a", "b", "c"}) shown.Add(t1, line);
  EXPECT_EQ(shown.Remembered(), 3u);
  shown.Add(t2, "d");
  shown.Add(t2, "e");
  shown.Add(At("2024-05-01T09:00:00Z"), "older");
  shown.Add({}, "no time");
  EXPECT_EQ(shown.Remembered(), 2u);
  // The start time kNow lies after all the times added here and still gives way to them: it counts
  // just until a first line is shown.
  EXPECT_EQ(shown.Newest(), t2);
  EXPECT_TRUE(shown.Fresh(t2, "d", t1)) << "two equal lines of one answer are two lines";
  shown.Answer();
  // The same call gave true before Answer(). That call turns the lines added so far into lines of
  // an earlier answer, and these are the ones held back.
  EXPECT_FALSE(shown.Fresh(t2, "d", t2)) << "shown by an earlier answer";
  EXPECT_TRUE(shown.Fresh(t2, "f", t2));
  EXPECT_FALSE(shown.Fresh(t1, "x", t2)) << "older than the request's since";
  EXPECT_TRUE(shown.Fresh(t1, "a", t1)) << "older than the newest time, not than the since";
}

// With nothing shown, both polls ask from kNow, so following does not fetch history again. The
// first pause is the 1s after paging, the second the idle 3s.
TEST_F(PageFollow, WithoutLinesFollowingStartsAtTheStartTime) {
  EXPECT_EQ(Run(true, 2).Message(), "stopped");
  EXPECT_EQ(requests, (std::vector<Request>{{"0001-01-01T00:00:00Z", 0},
                                            {"2026-01-02T00:00:00Z", std::nullopt},
                                            {"2026-01-02T00:00:00Z", std::nullopt}}));
  EXPECT_EQ(Sleeps(), (std::vector<std::chrono::nanoseconds>{1s, 3s}));
  EXPECT_EQ(output.Out(), "") << "no warning while following";
}

// A failure that carries a response with the platform's messages. This sets it apart from the
// "connection refused" answer above, which has no response and does not end following.
vandrel::ApiResult<std::optional<LogResult>> Envelope() {
  vandrel::HttpResponse response;
  response.statusCode = 500;
  response.body = R"({"messages":[{"type":"error","message":"gone"}]})";
  return {std::nullopt, response, vandrel::NewError("500 Internal Server Error")};
}

// The returned error is a Reported: its message is already printed, with the feed's failure text
// in front. The printed text comes from the body, not from the status line.
TEST_F(PageFollow, ThePlatformsMessagesEndPaging) {
  Answers({Envelope()});
  vandrel::Error err = Run(false);
  EXPECT_TRUE(err.As<utils::Reported>()) << err.Message();
  EXPECT_EQ(output.Out(), "  ERROR   Failed to get logs: gone\n");
}

// Five pauses were allowed, but the envelope ends the loop at the first poll, so there are just
// two requests. The prefix is "interrupted" here, not the feed's failure text.
TEST_F(PageFollow, ThePlatformsMessagesEndFollowing) {
  Answers({Page(0, {}), Envelope()});
  vandrel::Error err = Run(true, 5);
  EXPECT_TRUE(err.As<utils::Reported>()) << err.Message();
  EXPECT_EQ(requests.size(), 2u);
  EXPECT_EQ(output.Out(), "  ERROR   interrupted: gone\n");
}

}  // namespace
