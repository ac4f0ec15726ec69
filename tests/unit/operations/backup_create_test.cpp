// Making a backup and finding the one it produced, on a clock whose waits take no time.

#include <gtest/gtest.h>

#include "on_fake.hpp"
#include "operations/backups.hpp"
#include "support/fake_clock.hpp"

namespace {

using ops_test::Of;
using ops_test::Sent;
using namespace operations;

using ops_test::kBackups;
// The answer to the POST does not say which backup was made, which is why the operation has to
// look for it in the lists.
const std::string kAccepted = R"({"messages":[{"message":"accepted","type":"info"}]})";
// The request is made at 2026-01-01T00:00:10Z on the fake clock.
const vandrel::Timestamp kBackupStart = vandrel::Timestamp::FromUnix(1767225610);

// The tests compare results as text, so the keys stand in the order in which the result has them.
std::string Backup(const std::string& name, const std::string& ts) {
  return R"({"backup_ts":")" + ts + R"(","name":")" + name + R"("})";
}
// Made ten seconds before kBackupStart, so it is too old to count as the new backup even when
// there is no snapshot to compare with.
const std::string kOld = Backup("old", "2026-01-01T00:00:00Z");

class CreateBackupTest : public ops_test::OnFake {
 protected:
  // The lists answer one after the other; the last one stays.
  void Lists(std::vector<support::Answer> answers) {
    // The handler runs after this method has returned, so it owns the answers and shares the
    // counter; a reference to a local would dangle.
    auto calls = std::make_shared<std::size_t>(0);
    fake.Handle("GET", kBackups, [answers, calls](const support::RecordedRequest&) {
      // With three answers the calls get index 0, 1, 2, 2 and so on. The list must not be empty,
      // as size() - 1 would wrap around.
      return answers[std::min((*calls)++, answers.size() - 1)];
    });
  }
  static support::Answer List(const std::string& items) { return support::Answer::Json(200, "[" + items + "]"); }

  // Gives the outcome together with the waits asked of the fake clock, so a test can check the
  // polling without spending the time.
  std::pair<ops_test::Outcome, std::vector<std::chrono::nanoseconds>> Run(std::string displayName = "") {
    auto [timed, clock] = support::WithFakeClock(ctx, kBackupStart);
    auto got = Of(CreateBackup(timed, *client, {"p", "s", "", std::move(displayName)}));
    return {got, clock->Sleeps()};
  }
};

// The first list is a snapshot taken before the POST. Up to three lists follow, two seconds apart,
// and a backup missing from the snapshot is the new one. If there are two, the later backup_ts
// wins.
TEST_F(CreateBackupTest, FindsTheBackupItProduced) {
  using namespace std::chrono_literals;
  const std::string newer = Backup("n2", "2026-01-01T00:01:00Z"), earlier = Backup("n1", "2026-01-01T00:00:30Z");
  struct Case {
    const char* name;
    std::vector<support::Answer> lists;  // the snapshot, then the discovery lists
    std::optional<std::string> backup;
    std::vector<std::chrono::nanoseconds> sleeps;
  };
  const Case cases[] = {
      {"in the second list", {List(kOld), List(kOld), List(kOld + "," + earlier)}, earlier, {2s}},
      {"in the first list", {List(kOld), List(earlier + "," + kOld)}, earlier, {}},
      {"never", {List(kOld)}, std::nullopt, {2s, 2s}},
      {"two new: the later", {List(kOld), List(earlier + "," + newer + "," + kOld)}, newer, {}},
      {"a failing list is passed over", {List(kOld), support::Answer::Json(500, "{}"), List(earlier)}, earlier, {2s}},
      // Without a snapshot, only a backup made after the request counts.
      {"no snapshot: an older backup is not the new one",
       {support::Answer::Json(500, "{}"), List(kOld)}, std::nullopt, {2s, 2s}},
      {"no snapshot: the one after the request",
       {support::Answer::Json(500, "{}"), List(kOld + "," + earlier)}, earlier, {}},
  };
  ReplyJson("POST", kBackups, kAccepted);
  for (const Case& c : cases) {
    Lists(c.lists);
    std::size_t mark = Mark();
    auto [got, sleeps] = Run();
    EXPECT_EQ(got.error, "") << c.name;
    // A backup that was not found leaves its key out instead of giving null, and is no error: the
    // request was accepted all the same.
    std::string want = R"({"accepted":true,)" + (c.backup ? R"("backup":)" + *c.backup + "," : std::string()) +
                       R"("response":)" + kAccepted + "}";
    EXPECT_EQ(got.result, want) << c.name;
    EXPECT_EQ(sleeps, c.sleeps) << c.name;
    auto sent = SentFrom(mark);
    ASSERT_GE(sent.size(), 2u) << c.name;
    EXPECT_EQ(sent[0], (Sent{"GET", kBackups, ""})) << c.name;
    EXPECT_EQ(sent[1], (Sent{"POST", kBackups, R"({"display_name":""})"})) << c.name;
    // Three stands for the snapshot, the POST and the first discovery list; each wait adds one
    // more list. The "never" row waits twice and so sends five requests.
    EXPECT_EQ(sent.size(), 3 + c.sleeps.size()) << c.name;  // one list per attempt
  }
}

// A refused POST ends the call, so no discovery list or wait follows it. An empty stage is refused
// earlier still, before the snapshot.
TEST_F(CreateBackupTest, RefusedRequestAndOptions) {
  Lists({List(kOld)});
  ReplyJson("POST", kBackups, R"({"messages":[{"type":"error","message":"quota reached"}]})", 409);
  std::size_t mark = Mark();
  auto [got, sleeps] = Run("nightly");
  EXPECT_EQ(got.error, "failed to create backup: quota reached");
  EXPECT_EQ(got.result, std::nullopt);
  EXPECT_EQ(SentFrom(mark), (std::vector<Sent>{{"GET", kBackups, ""}, {"POST", kBackups, R"({"display_name":"nightly"})"}}));

  mark = Mark();
  auto refused = Of(CreateBackup(ctx, *client, {"p", "", "", ""}));
  EXPECT_EQ(refused.error, "path parameter stage must not be empty");
  EXPECT_TRUE(SentFrom(mark).empty());
}

// Once the backup is accepted, a context that ends cuts the search short without turning the
// result into an error. No wait is begun and no further list is asked for.
TEST_F(CreateBackupTest, EndedContextStopsTheDiscovery) {
  ReplyJson("POST", kBackups, kAccepted);
  auto [cancellable, cancel] = ctx.WithCancel();
  auto [timed, clock] = support::WithFakeClock(cancellable, kBackupStart);
  // The context ends during the first discovery list, which then fails or shows nothing new.
  auto calls = std::make_shared<int>(0);
  fake.Handle("GET", kBackups, [calls, cancel = cancel](const support::RecordedRequest&) {
    // The first call is the snapshot, which must still succeed; the second is the first discovery
    // list.
    if (++*calls == 2) cancel();
    return List(kOld);
  });
  auto got = Of(CreateBackup(timed, *client, {"p", "s", "", ""}));
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(got.result, R"({"accepted":true,"response":)" + kAccepted + "}");
  EXPECT_TRUE(clock->Sleeps().empty());
  EXPECT_EQ(*calls, 2);
}

}  // namespace
