// "logs component --follow" and "notifications project --follow" against a platform of the test's
// own that keeps its entries in time order and answers by `since` and `from`, as the real one
// does or in one of its odd ways: entries of one time split over polls, more than a page between
// two polls, a restart of paging inside a run of equal times, `since` cut to whole seconds, a
// last page given again. Every entry is printed once, in the platform's order.

#include <algorithm>
#include <csignal>
#include <memory>
#include <mutex>

#include "feed_fixture.hpp"

namespace {

using blackbox::PageRequest;
using vandrel::Timestamp;

struct FedEntry {
  Timestamp time;
  std::string text;
};

enum class Quirk {
  None,
  WholeSeconds,     // reads `since` cut to its second
  RepeatsLastPage,  // takes `since` as "after", and gives its last page again when it has nothing
};

// The entries that arrive before the request of poll `round`: round 0 is the paging, and every
// request from offset 0 starts the next round.
struct Arrival {
  int round;
  std::vector<FedEntry> entries;
};

struct FeedCase {
  std::string name;
  Quirk quirk;
  std::vector<Arrival> arrivals;
};

// A platform of entries in time order that arrive by rounds; each page is made by `json`.
class FeedPlatform {
 public:
  FeedPlatform(const FeedCase& c, std::function<std::string(const FedEntry&)> json)
      : case_(c), json_(std::move(json)) {}

  std::string Answer(const PageRequest& r) {
    std::lock_guard<std::mutex> lock(mu_);
    int from = std::stoi(r.Value("from"));
    if (from == 0) ++round_;
    Timestamp since = Timestamp::Parse(r.Value("since")).value;
    if (case_.quirk == Quirk::WholeSeconds) since = Timestamp::FromUnix(since.UnixSeconds());
    std::vector<const FedEntry*> matching;
    for (const Arrival& arrival : case_.arrivals) {
      if (arrival.round > round_) continue;
      for (const FedEntry& entry : arrival.entries) {
        bool after = Later(entry.time, since);
        if (after || (case_.quirk != Quirk::RepeatsLastPage && !Later(since, entry.time))) matching.push_back(&entry);
      }
    }
    std::string entries;
    for (std::size_t i = from; i < matching.size() && i < static_cast<std::size_t>(from) + 100; ++i) {
      entries += (entries.empty() ? "" : ",") + json_(*matching[i]);
    }
    std::string page = R"({"total":)" + std::to_string(matching.size()) + R"(,"entries":[)" + entries + "]}";
    if (case_.quirk == Quirk::RepeatsLastPage) {
      if (entries.empty() && !lastPage_.empty()) return lastPage_;
      if (!entries.empty()) lastPage_ = page;
    }
    return page;
  }

 private:
  static bool Later(const Timestamp& a, const Timestamp& b) {
    return a.UnixSeconds() != b.UnixSeconds() ? a.UnixSeconds() > b.UnixSeconds() : a.Nanos() > b.Nanos();
  }

  std::mutex mu_;
  const FeedCase& case_;
  std::function<std::string(const FedEntry&)> json_;
  int round_ = -1;
  std::string lastPage_;
};

// 2024-05-01T10:00:00Z, plus `micros`.
Timestamp FeedTime(std::int64_t micros) {
  return Timestamp::FromUnix(1714557600 + micros / 1000000, static_cast<std::int32_t>(micros % 1000000) * 1000);
}

// `count` entries "<prefix><i>", the first at `micros`, each `step` microseconds after the last.
std::vector<FedEntry> FedRun(const std::string& prefix, int count, std::int64_t micros, std::int64_t step = 0) {
  std::vector<FedEntry> entries;
  for (int i = 0; i < count; ++i) entries.push_back({FeedTime(micros + i * step), prefix + std::to_string(i)});
  return entries;
}

std::vector<FedEntry> Joined(std::vector<std::vector<FedEntry>> parts) {
  std::vector<FedEntry> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<FeedCase> FollowCases() {
  const std::int64_t kSecond = 1000000;
  return {
      {"three lines of one time over two polls",
       Quirk::None,
       {{0, FedRun("start", 1, 0)},
        {1, FedRun("a", 2, kSecond)},
        {2, FedRun("b", 1, kSecond)},
        {3, FedRun("end", 1, 2 * kSecond)}}},
      {"150 of one time between two polls",
       Quirk::None,
       {{0, FedRun("start", 1, 0)}, {1, FedRun("x", 150, kSecond)}, {2, FedRun("end", 1, 2 * kSecond)}}},
      {"150 a tenth of a millisecond apart between two polls",
       Quirk::None,
       {{0, FedRun("start", 1, 0)}, {1, FedRun("x", 150, kSecond, 100)}, {2, FedRun("end", 1, 2 * kSecond)}}},
      // The 10,000th entry sits in a run of 60 of one time, across which paging starts again.
      {"10,050 with a restart inside equal times",
       Quirk::None,
       {{0, Joined({FedRun("p", 9970, 0, 1), FedRun("q", 60, kSecond), FedRun("r", 20, kSecond + 1, 1)})},
        {2, FedRun("end", 1, 3 * kSecond)}}},
      {"since cut to whole seconds",
       Quirk::WholeSeconds,
       {{0, FedRun("start", 1, 100000)},
        {1, FedRun("a", 2, 200000, 100000)},
        {2, FedRun("b", 1, 400000)},
        {3, FedRun("end", 1, 500000)}}},
      {"the last page given again",
       Quirk::RepeatsLastPage,
       {{0, FedRun("start", 1, 0)}, {1, FedRun("x", 50, kSecond, 1000)}, {3, FedRun("end", 1, 2 * kSecond)}}},
  };
}

struct FollowedCommand {
  std::string name;
  std::string path;
  std::vector<std::string> args;
  std::function<std::string(const FedEntry&)> json;
  std::string separator;  // between a line's head and the entry's text
};

std::vector<FollowedCommand> FollowedCommands() {
  return {
      {"logs component",
       "/pipeline/projects/p1/stages/dev/components/web/logs",
       {"logs", "component", "web", "-p", "p1", "-s", "dev", "--follow"},
       [](const FedEntry& e) {
         return R"({"timestamp":")" + e.time.Format().value + R"(","log":")" + e.text + R"("})";
       },
       " - "},
      {"notifications project",
       "/pipeline/projects/p1/notifications",
       {"notifications", "project", "p1", "--follow"},
       [](const FedEntry& e) {
         return R"({"type":"info","code":"c","message":")" + e.text + R"(","timestamp":")" + e.time.Format().value +
                R"("})";
       },
       ": "},
  };
}

// The entries' texts of the lines in `out` that carry one, in order.
std::vector<std::string> PrintedTexts(const std::string& out, const std::string& separator) {
  std::vector<std::string> texts;
  std::size_t start = 0;
  for (std::size_t end = out.find('\n'); end != std::string::npos; start = end + 1, end = out.find('\n', start)) {
    std::string line = out.substr(start, end - start);
    std::size_t at = line.rfind(separator);
    if (at != std::string::npos) texts.push_back(line.substr(at + separator.size()));
  }
  return texts;
}

class Follow : public blackbox::FeedCommands {};

TEST_F(Follow, EveryEntryOnceInThePlatformsOrder) {
  const std::vector<FeedCase> cases = FollowCases();
  for (const FollowedCommand& command : FollowedCommands()) {
    for (const FeedCase& c : cases) {
      const std::string what = command.name + ": " + c.name;
      auto platform = std::make_shared<FeedPlatform>(c, command.json);
      Pages(command.path, [platform](const PageRequest& r) { return platform->Answer(r); });
      std::vector<std::string> expected;
      for (const Arrival& arrival : c.arrivals) {
        for (const FedEntry& entry : arrival.entries) expected.push_back(entry.text);
      }
      auto child = Start(command.args);
      EXPECT_TRUE(child.WaitForOutput(command.separator + "end0\n", std::chrono::seconds(30))) << what;
      child.Signal(SIGINT);
      EXPECT_EQ(child.Wait(), 1) << what;
      std::vector<std::string> printed = PrintedTexts(child.Out(), command.separator);
      auto differ = std::mismatch(printed.begin(), printed.end(), expected.begin(), expected.end());
      EXPECT_TRUE(printed == expected) << what << ": " << printed.size() << " lines of " << expected.size()
                                       << ", the first difference at line " << (differ.first - printed.begin());
    }
  }
}

}  // namespace
