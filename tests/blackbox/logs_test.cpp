// "vandrel logs build|component|stage" against the fake platform: paging by the fake's total, the
// query each request carries, the line format, the since flags, following and its interrupt.

#include <csignal>

#include "feed_fixture.hpp"

namespace {

using blackbox::Entries;
using blackbox::PageRequest;
using testing::HasSubstr;

// Given to the fixture without the /v1 that the recorded calls below carry.
const std::string kBuildLogs = "/pipeline/projects/p1/builds/b1/logs";

class Logs : public blackbox::FeedCommands {};

TEST_F(Logs, PagesByTheTotalWithTheQueryKeptWhole) {
  Pages(kBuildLogs, [](const PageRequest& r) {
    int from = std::stoi(r.Value("from"));
    // Serves 250 lines in pages of at most 100: from 0 gives 100, from 100 gives 100 and from 200
    // gives min(100, 50) = 50. That makes the three requests expected below.
    int count = std::min(100, 250 - from);
    return R"({"total":250,"entries":)" + Entries(from, count, R"({"timestamp":"2024-05-01T10:00:00Z","log":"lN"})") +
           "}";
  });
  // The filter holds characters with a meaning in a URL. Sent unescaped, the & would start a
  // second size parameter and the # would cut off the rest.
  auto result = Run({"logs", "build", "b1", "-p", "p1", "--query", "a&size=1 #x"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  auto seen = Seen();
  ASSERT_EQ(seen.size(), 3u);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].Value("from"), std::to_string(100 * i));
    // Compared as a list, so a stray size=1 from the filter would show as a second value.
    EXPECT_EQ(seen[i].query.at("size"), std::vector<std::string>{"100"});
    EXPECT_EQ(seen[i].Value("query"), "a&size=1 #x");
    // Without a since flag the request carries the first instant of the year 1, earlier than any
    // log line.
    EXPECT_EQ(seen[i].Value("since"), "0001-01-01T00:00:00Z");
  }
  // One line break for each of the 250 lines, so neither a lost or repeated page nor an extra
  // message goes unnoticed.
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 250);
  EXPECT_THAT(result.out, HasSubstr("2024-05-01 10:00:00.000000Z - l249\n"));

  // Without --query the key is still sent, empty.
  auto plain = Run({"logs", "build", "b1", "-p", "p1", "--since-time", "2022-03-29T16:35+02:00"});
  EXPECT_EQ(plain.exitCode, 0);
  // Requests of both runs are kept in one list; back() is the one the latest run sent.
  EXPECT_EQ(Seen().back().Value("query"), "");
  // The same instant as 14:35Z.
  EXPECT_EQ(vandrel::Timestamp::Parse(Seen().back().Value("since")).value.UnixSeconds(),
            vandrel::Timestamp::Parse("2022-03-29T14:35:00Z").value.UnixSeconds());
}

TEST_F(Logs, PathsOfTheThreeCommands) {
  for (std::string path : {"/pipeline/projects/p1/stages/dev/components/web/logs",
                                  "/pipeline/projects/p1/stages/dev/logs"}) {
    Pages(path, [](const PageRequest&) { return R"({"total":1,"entries":[{"log":"hi"}]})"; });
  }
  auto component = Run({"logs", "component", "web", "-p", "p1", "-s", "dev"});
  EXPECT_EQ(component.exitCode, 0) << component.err;
  EXPECT_EQ(component.out, "hi\n");
  // The surplus argument is accepted and leaves no trace in the request below.
  auto stage = Run({"logs", "stage", "dev", "-p", "p1", "ignored"});
  EXPECT_EQ(stage.exitCode, 0) << stage.err;
  // Whole request lines in order: the parameters are sorted by name, the empty query is present
  // and the colons of the time are escaped as %3A.
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "GET /v1/pipeline/projects/p1/stages/dev/components/web/logs?from=0&query=&since=0001-01-01T00%"
                         "3A00%3A00Z&size=100",
                         "GET /v1/pipeline/projects/p1/stages/dev/logs?from=0&query=&since=0001-01-01T00%3A00%3A00Z&size=100"}));
  EXPECT_EQ(Run({"logs", "component", "web", "-p", "p1"}).exitCode, 1) << "--stage is required";
  EXPECT_EQ(Run({"logs", "stage", "-p", "p1"}).exitCode, 1) << "the argument is required";
  // Still the two calls from above, so both refused commands ended before sending anything.
  EXPECT_EQ(Calls().size(), 2u);
}

// A line the workload wrote in Latin-1: each byte that is not UTF-8 reads as U+FFFD, the rest
// of the answer as sent.
TEST_F(Logs, ByteThatIsNotUtf8ReadsAsAReplacementCharacter) {
  Pages("/pipeline/projects/p1/stages/dev/components/web/logs", [](const PageRequest&) {
    // E9 and E8 would each start a three-byte sequence, but a space and an "m" follow, so each
    // becomes one U+FFFD. F0 9F 99 82 is valid and stays U+1F642. ED A0 80 would encode a
    // surrogate, which UTF-8 forbids, so its three bytes become three U+FFFD.
    return "{\"total\":2,\"entries\":[{\"log\":\"caf\xE9 cr\xE8me\"},{\"log\":\"\xF0\x9F\x99\x82 \xED\xA0\x80\"}]}";
  });
  auto result = Run({"logs", "component", "web", "-p", "p1", "-s", "dev"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "caf\uFFFD cr\uFFFDme\n\U0001F642 \uFFFD\uFFFD\uFFFD\n");
}

TEST_F(Logs, LinesInTheLocalZoneCutToMicroseconds) {
  Pages(kBuildLogs, [](const PageRequest&) {
    // The four entries cover both component and build, each one alone, and neither. Their times
    // are not in order, and the lines must come out as received, not sorted.
    return R"({"total":4,"entries":[
      {"timestamp":"2024-05-01T10:00:00.1234567Z","component":"web","build":"b12","log":"hi\n"},
      {"timestamp":"2024-05-01T10:00:00.9999999Z","component":"web","log":"hi "},
      {"timestamp":"2024-05-01T10:00:00Z","build":"b12","log":"hi"},
      {"timestamp":"2024-05-01T10:00:00Z","log":"hi"}]})";
  });
  // Digits beyond the sixth are cut, not rounded: .9999999 becomes .999999 and not the next
  // second. The line break and the space at the end of the first two logs are gone, so each entry
  // fills exactly one line.
  const std::string utc =
      "2024-05-01 10:00:00.123456Z: web:b12 - hi\n"
      "2024-05-01 10:00:00.999999Z: web - hi\n"
      "2024-05-01 10:00:00.000000Z: b12 - hi\n"
      "2024-05-01 10:00:00.000000Z - hi\n";
  auto result = Run({"logs", "build", "b1", "-p", "p1", "-o", "json"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, utc) << "-o json changes nothing";

  // Berlin is on summer time on 1 May, two hours ahead, so 10:00Z reads as 12:00+02:00. The
  // setting stays with the runner for later runs of this test.
  program.Env("TZ", "Europe/Berlin");
  result = Run({"logs", "build", "b1", "-p", "p1"});
  EXPECT_THAT(result.out, HasSubstr("2024-05-01 12:00:00.123456+02:00: web:b12 - hi\n"));
}

TEST_F(Logs, RefusalsAndFailures) {
  Pages(kBuildLogs, [](const PageRequest&) { return R"({"total":0})"; });
  struct Case {
    std::vector<std::string> flags;
    std::string out;  // a part of it
    // A value that cannot be parsed prints an error but exits with 0; the two since flags together
    // exit with 1. None of these three sends a request.
    int status;
    std::size_t requests;
  } cases[] = {
      {{}, " WARNING  Could not find any logs\n", 0, 1},
      {{"--since", "5x"},
       R"(  ERROR   Could not parse provided time duration. Examples: "2m4s", "30d8h5m20s")"
       "\n",
       0, 0},
      {{"--since-time", "yesterday"},
       R"(  ERROR   Could not parse provided timestamp. Examples: "2022-03-29T14:35Z", "2022-03-29T16:35+02:00")"
       "\n",
       0, 0},
      {{"--since", "5m", "--since-time", "2022-03-29T14:35Z"}, "", 1, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"logs", "build", "b1", "-p", "p1"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    // Seen() keeps the requests of earlier cases, so each case is judged by the difference.
    std::size_t before = Seen().size();
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, c.status) << c.out << result.err;
    // An empty expected text matches any output, so the case with both flags is checked by status
    // and requests alone.
    EXPECT_THAT(result.out, HasSubstr(c.out));
    EXPECT_EQ(Seen().size() - before, c.requests) << c.out;
  }

  // From here the path answers with an error; the message in its envelope must end up in the
  // printed line.
  Reply("GET", kBuildLogs, blackbox::ErrorEnvelope(500, "no such build"));
  auto failed = Run({"logs", "build", "b1", "-p", "p1"});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.out, "  ERROR   Failed to get logs: no such build\n");
}

TEST_F(Logs, SinceASpanBackFromNow) {
  Pages(kBuildLogs, [](const PageRequest&) { return R"({"total":0})"; });
  auto before = std::chrono::system_clock::now();
  // An ASSERT, because without a request the back() below would read from an empty list.
  ASSERT_EQ(Run({"logs", "build", "b1", "-p", "p1", "--since", "90m"}).exitCode, 0);
  auto since = vandrel::Timestamp::Parse(Seen().back().Value("since")).value;
  // 90m is 5400 s. The clock was read before the program started, so the program's own "now" is a
  // little later; the 5 s tolerance covers that.
  auto expected = std::chrono::duration_cast<std::chrono::seconds>(before.time_since_epoch()).count() - 90 * 60;
  EXPECT_NEAR(static_cast<double>(since.UnixSeconds()), static_cast<double>(expected), 5.0);
}

TEST_F(Logs, RestartsFromTheLastLineAfterTenThousand) {
  Pages(kBuildLogs, [](const PageRequest& r) {
    // Any since but the default one marks the restart, which finds nothing and so ends the run.
    // The std::string is needed because both returns of the lambda must have the same type.
    if (r.Value("since") != "0001-01-01T00:00:00Z") return std::string(R"({"total":0})");
    // Each page holds the same 100 entries, while the total of 10050 promises 50 more than the
    // first 10000.
    return R"({"total":10050,"entries":)" +
           Entries(0, 100, R"({"timestamp":"2024-05-01T10:00:00.123456789Z","log":"x"})") + "}";
  });
  auto result = Run({"logs", "build", "b1", "-p", "p1"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  auto seen = Seen();
  // 100 pages of 100 lines, from 0 to 9900, and then one restart.
  ASSERT_EQ(seen.size(), 101u);
  EXPECT_EQ(seen[99].Value("from"), "9900");
  EXPECT_EQ(seen[100].Value("from"), "0");
  // The time goes back with all nine digits, though the printed line shows only six; a shortened
  // time would name another instant.
  EXPECT_EQ(seen[100].Value("since"), "2024-05-01T10:00:00.123456789Z") << "again from the last line's time";
  // The restart's empty answer must not print the "Could not find any logs" line, which would make
  // 10001 line breaks.
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 10000) << "and no warning";
}

TEST_F(Logs, FollowsEveryTenthOfASecondWhileLinesComeAndEndsOnAnInterrupt) {
  // Paging finds one line; then each follow request brings one line, 1 s later than the last.
  Pages(kBuildLogs, [](const PageRequest& r) {
    // A follow request carries from=0 as well, so it is the since value that tells it from the
    // paging request.
    if (r.Value("from") == "0" && r.query.count("from") && r.Value("since") == "0001-01-01T00:00:00Z") {
      return std::string(R"({"total":1,"entries":[{"timestamp":"2024-05-01T10:00:00.123456789Z","log":"first"}]})");
    }
    auto since = vandrel::Timestamp::Parse(r.Value("since")).value;
    // Each answer is 1 s later than the since it got, with the same nanoseconds:
    // 10:00:00.123456789 brings 10:00:01.123456789, which becomes the next since.
    auto next = vandrel::Timestamp::FromUnix(since.UnixSeconds() + 1, since.Nanos());
    return R"({"total":1,"entries":[{"timestamp":")" + next.Format().value + R"(","log":"more"}]})";
  });
  auto child = Start({"logs", "build", "b1", "-p", "p1", "--follow"});
  // One paging request and five follow requests, enough for the four steps checked in the loop.
  ASSERT_TRUE(WaitForRequests(6));
  child.Signal(SIGINT);
  EXPECT_EQ(child.Wait(), 1);
  EXPECT_THAT(child.Out(), HasSubstr("first\n"));
  EXPECT_THAT(child.Out(), HasSubstr("\n  ERROR   aborted\n"));

  auto seen = Seen();
  // More than six are possible, since the program goes on asking until the signal reaches it.
  ASSERT_GE(seen.size(), 6u);
  EXPECT_EQ(seen[1].Value("from"), "0") << "the operation's own default";
  EXPECT_EQ(seen[1].Value("size"), "100");
  EXPECT_EQ(seen[1].Value("since"), "2024-05-01T10:00:00.123456789Z");
  // The pause before the first follow request is about a second, longer than the later ones, so
  // the loop below starts at index 2.
  EXPECT_GE(seen[1].at - seen[0].at, std::chrono::milliseconds(900));
  for (std::size_t i = 2; i < 6; ++i) {
    auto previous = vandrel::Timestamp::Parse(seen[i - 1].Value("since")).value;
    // The time of the previous answer's line, one second after its since.
    auto expected = vandrel::Timestamp::FromUnix(previous.UnixSeconds() + 1, previous.Nanos());
    EXPECT_EQ(seen[i].Value("since"), expected.Format().value) << i;
    // The nominal pause is 100 ms; 80 ms allows for timer differences, and the upper bound leaves
    // room for a slow machine.
    EXPECT_GE(seen[i].at - seen[i - 1].at, std::chrono::milliseconds(80)) << i;
    EXPECT_LT(seen[i].at - seen[i - 1].at, std::chrono::milliseconds(1500)) << i;
  }
}

// A workload's log line may carry escape sequences that retitle the terminal (OSC 0), write the
// clipboard (OSC 52) or clear the screen; only its colours reach a terminal as they are. Written to
// a pipe, the line is the platform's bytes.
TEST_F(Logs, OnATerminalOnlyColoursPassWhileAPipeGetsEveryByte) {
  const std::string received = "\x1b]0;owned\x07 \x1b]52;c;aGk=\x07 \x1b[2J \x1b[31mred\x1b[0m";
  // ESC and BEL turn into the four visible characters \x1b and \x07, and the rest stays as it was.
  // The red word is left out here because its form depends on NO_COLOR.
  const std::string escaped = "\\x1b]0;owned\\x07 \\x1b]52;c;aGk=\\x07 \\x1b[2J ";
  // dump() writes the control characters as JSON escapes; raw ones are not allowed inside a JSON
  // string.
  const std::string page = R"({"total":1,"entries":[{"log":)" + nlohmann::json(received).dump() + "}]}";
  const std::vector<std::vector<std::string>> commands = {{"logs", "build", "b1", "-p", "p1"},
                                                          {"logs", "component", "web", "-p", "p1", "-s", "dev"},
                                                          {"logs", "stage", "dev", "-p", "p1"}};
  for (std::string path : {kBuildLogs, std::string("/pipeline/projects/p1/stages/dev/components/web/logs"),
                           std::string("/pipeline/projects/p1/stages/dev/logs")}) {
    Pages(path, [page](const PageRequest&) { return page; });
  }
  // Copies, so that changes to their environment do not reach the runner used for the pipe.
  support::Vandrel colour = program;
  colour.Unset("NO_COLOR").Env("TERM", "xterm-256color");
  support::Vandrel noColour = program;
  noColour.Env("TERM", "xterm-256color");
  struct Reader {
    const char* name;
    support::ChildProcess child;
    std::string line;  // as the reader gets it, line break included
  };
  for (const auto& command : commands) {
    for (bool follow : {false, true}) {
      std::vector<std::string> args = command;
      args.insert(args.begin(), {"--access-key", "k:s"});
      if (follow) args.push_back("--follow");
      // All three children run at the same time on the same command. On a terminal the line ends
      // in \r\n because the terminal driver puts a \r before each \n. With NO_COLOR the colour
      // sequences are dropped altogether, not escaped.
      Reader readers[] = {{"pipe", program.Start(args), received + "\n"},
                    {"terminal", colour.StartOnTerminal(args), escaped + "\x1b[31mred\x1b[0m\r\n"},
                    {"terminal with NO_COLOR", noColour.StartOnTerminal(args), escaped + "red\r\n"}};
      for (Reader& run : readers) {
        const std::string what = command[1] + (follow ? " --follow on a " : " on a ") + run.name;
        EXPECT_TRUE(run.child.WaitForOutput(run.line)) << what << "\n" << run.child.Out();
        if (follow) {
          run.child.Signal(SIGINT);
          EXPECT_EQ(run.child.Wait(), 1) << what;
          // The interrupt adds its own output after the line, so only the beginning is compared;
          // without --follow the line must be all there is.
          EXPECT_THAT(run.child.Out(), testing::StartsWith(run.line)) << what;
        } else {
          EXPECT_EQ(run.child.Wait(), 0) << what;
          EXPECT_EQ(run.child.Out(), run.line) << what;
        }
      }
    }
  }
}

TEST_F(Logs, AFollowThatLosesThePlatformStillEndsOnAnInterrupt) {
  Pages(kBuildLogs, [](const PageRequest&) { return R"({"total":0})"; });
  auto child = Start({"logs", "stage", "dev", "-p", "p1", "--follow"});
  // Stage logs are not scripted: the paging request of the stage fails with 404.
  EXPECT_EQ(child.Wait(), 1);
  EXPECT_THAT(child.Out(), HasSubstr("  ERROR   Failed to get logs:"));

  auto following = Start({"logs", "build", "b1", "-p", "p1", "--follow"});
  // The first follow request, a pause after the paging answer: the platform goes away while
  // following, not while the paging request is still unanswered (a paging failure ends the run).
  ASSERT_TRUE(WaitForRequests(2));
  platform.Stop();
  // Leaves the child without a platform for over a second, so the signal has to find it still
  // following.
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  following.Signal(support::StopSignal());
  EXPECT_EQ(following.Wait(), 1);
  // The whole output: a total of 0 brings no "Could not find any logs" here, unlike a run without
  // --follow.
  EXPECT_EQ(following.Out(), "\n  ERROR   aborted\n") << "the lost platform is only logged";
}

}  // namespace
