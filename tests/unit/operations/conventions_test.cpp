// What every operation shares: how a call's outcome becomes its error, the status of an answer
// without a body, the status sets and patterns, names refused before a request, the clock.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "operations/check_response.hpp"
#include "operations/names.hpp"
#include "operations/patterns.hpp"
#include "operations/plain.hpp"
#include "operations/quote.hpp"
#include "operations/statuses.hpp"
#include "support/client_on_fake.hpp"
#include "support/fake_clock.hpp"
#include "utils/formats/clock.hpp"
#include "vandrel/json_codec.hpp"

namespace {

using operations::Call;
using support::Answer;
using vandrel::Error;
using vandrel::HttpResponse;

// The status text holds the code as well, as in "404 Not Found", and nothing here checks that it
// agrees with `code`, so callers must keep the two in step.
HttpResponse Response(int code, std::string status, std::string body) {
  HttpResponse r;
  r.statusCode = code;
  r.status = std::move(status);
  r.body = std::move(body);
  return r;
}

// Of the four entries one has an empty message and one has none at all, so just "m1" and "m3" are
// left to be joined.
const std::string kThreeMessages =
    R"({"messages":[{"type":"error","message":"m1"},{"type":"error","message":""},{"type":"error"},)"
    R"({"type":"error","message":"m3"}]})";

// For an error status the text comes from the messages in the body; failing that, from the status
// line. The call error's own text is used when there was no answer or when a success did not
// decode, since "200 OK" would explain nothing. A 302 without a call error passes, while a 418
// without one still becomes an error, with a longer wording.
TEST(CheckResponse, ReportsMessagesThenStatusLineThenCallError) {
  // Held in a variable so that the rows and the check with Is below refer to the same error.
  Error callError = vandrel::NewError("call error text");
  struct Case {
    const char* name;
    std::optional<HttpResponse> answer;
    Error callError;
    std::string want;  // empty: no error
  };
  const Case cases[] = {
      {"success", Response(200, "200 OK", "{}"), Error(), ""},
      {"no answer, no error", std::nullopt, Error(), ""},
      {"redirect without error", Response(302, "302 Found", ""), Error(), ""},
      {"messages joined, empties skipped", Response(500, "500 Internal Server Error", kThreeMessages), callError,
       "ctx: m1; m3"},
      {"messages even without a call error", Response(409, "409 Conflict", kThreeMessages), Error(), "ctx: m1; m3"},
      {"envelope without messages", Response(404, "404 Not Found", R"({"messages":[]})"), callError,
       "ctx: 404 Not Found"},
      {"empty body", Response(404, "404 Not Found", ""), callError, "ctx: 404 Not Found"},
      {"html page", Response(502, "502 Bad Gateway", "<html>bad</html>"), callError, "ctx: 502 Bad Gateway"},
      {"json without messages", Response(400, "400 Bad Request", R"({"error":"x"})"), callError,
       "ctx: 400 Bad Request"},
      {"success that did not decode", Response(200, "200 OK", "[1]"), callError, "ctx: call error text"},
      {"transport failure", std::nullopt, callError, "ctx: call error text"},
      {"error status without call error", Response(418, "418 I'm a teapot", ""), Error(),
       "ctx: request failed with status 418 I'm a teapot"},
  };
  for (const Case& c : cases) {
    Error err = operations::CheckResponse(c.answer, c.callError, "ctx");
    EXPECT_EQ(err.Message(), c.want) << c.name;
    // Whatever the text, the call error stays testable.
    if (c.callError) {
      EXPECT_TRUE(err.Is(c.callError)) << c.name;
    }
  }
}

// Without an answer there is still a status to show, with the text "unknown" and code 0, so
// callers need not handle a missing one.
TEST(CheckResponse, ResponseStatusOfAnAnswer) {
  EXPECT_EQ(vandrel::ToJsonText(operations::statusFromResponse(Response(204, "204 No Content", ""))).value,
            R"({"status":"204 No Content","status_code":204})");
  EXPECT_EQ(vandrel::ToJsonText(operations::statusFromResponse(std::nullopt)).value,
            R"({"status":"unknown","status_code":0})");
}

class PlainCall : public support::ClientOnFake {
 protected:
  const std::string kBuildPath = "/v1/pipeline/projects/p/builds/b";
  // Hands the client's outcome straight to Call, which turns it into a pair of record and error.
  // The build name can be changed to reach other paths.
  auto GetBuild(const vandrel::Context& c, std::string build = "b") {
    return Call(client->PipelineAPI.PipelineProjectsProjectBuildsBuildGet(c, "p", std::move(build)),
                "failed to get build");
  }
};

// The same rules as above, now through the real client and HTTP. The client's error type stays
// reachable under the new text, and no record comes with an error. The last row sends its own
// reason phrase, which must show up in place of the standard one for 503.
TEST_F(PlainCall, ErrorAnswersOnTheWire) {
  struct Case {
    const char* name;
    Answer answer;
    std::string want;
  };
  const Case cases[] = {
      {"messages", Answer::Json(500, kThreeMessages), "failed to get build: m1; m3"},
      {"no messages", Answer::Json(404, R"({"messages":[]})"), "failed to get build: 404 Not Found"},
      {"empty body", Answer{404, {}, "", {}, ""}, "failed to get build: 404 Not Found"},
      {"html page", Answer{502, {{"Content-Type", "text/html"}}, "<html></html>", {}, ""},
       "failed to get build: 502 Bad Gateway"},
      {"the answer's own reason phrase", Answer{503, {}, "", {}, "Gone Fishing"},
       "failed to get build: 503 Gone Fishing"},
  };
  for (const Case& c : cases) {
    fake.Script("GET", kBuildPath, c.answer);
    auto [build, err] = GetBuild(ctx);
    EXPECT_EQ(err.Message(), c.want) << c.name;
    EXPECT_TRUE(err.As<vandrel::GenericOpenAPIError>()) << c.name;
    EXPECT_FALSE(build) << c.name;
  }
}

// Call does not look at names: an empty build name goes out as a path ending in "/" and its answer
// is decoded as usual. Refusing such names is the task of CheckPathNames, which has to run before
// the request.
TEST_F(PlainCall, SuccessPassesTheDecodedRecordAndNamesAreNotChecked) {
  fake.Script("GET", "/v1/pipeline/projects/p/builds/", Answer::Json(200, R"({"name":"b1","status":"running"})"));
  auto [build, err] = GetBuild(ctx, "");
  ASSERT_FALSE(err) << err.Message();
  ASSERT_TRUE(build);
  EXPECT_EQ(build->GetName(), "b1");
  EXPECT_EQ(fake.Last().target, "/v1/pipeline/projects/p/builds/");

  // The second half needs its own path, since the name is "b" again.
  fake.Script("GET", kBuildPath, Answer{200, {}, "", {}, ""});
  auto [none, noErr] = GetBuild(ctx);
  EXPECT_FALSE(noErr);
  EXPECT_FALSE(none);  // an answer without a body gives no record, and no error
}

// A call that has no record to decode gives the status of its answer as the result, so a success
// always has something to print.
TEST_F(PlainCall, CallWithoutResultGivesTheAnswersStatus) {
  fake.Script("DELETE", "/v1/pipeline/projects/p/webhooks/build", Answer{204, {}, "", {}, ""});
  auto [status, err] = Call(client->PipelineAPI.PipelineProjectsProjectWebhooksBuildDelete(ctx, "p"),
                            "failed to remove auto-build");
  ASSERT_FALSE(err) << err.Message();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->GetStatus(), "204 No Content");
  EXPECT_EQ(status->GetStatusCode(), 204);
}

// Adding the context wraps the cause instead of replacing it. The message is the prefix followed
// by the cause's message, and Is still finds the cancellation.
TEST_F(PlainCall, TransportFailureAndCancellationStayTestable) {
  support::FakePlatform gone;
  gone.Start();
  // The client shares cfg, so changing Servers redirects its next call. The address comes from a
  // server that did run, which makes it well-formed though nobody answers there.
  cfg->Servers = {{gone.Address() + "/v1", "", {}}};
  gone.Stop();  // nothing listens on its port any more
  auto [b1, transport] = GetBuild(ctx);
  EXPECT_EQ(transport.Message().rfind("failed to get build: ", 0), 0u) << transport.Message();
  EXPECT_GT(transport.Message().size(), std::string("failed to get build: ").size());
  ASSERT_TRUE(transport.Unwrap());
  EXPECT_EQ(transport.Message(), "failed to get build: " + transport.Unwrap().Message());

  // Back to the server that answers, so that the cancelled context, not a refused connection, is
  // what makes the next call fail.
  cfg->Servers = {{fake.Address() + "/v1", "", {}}};
  auto [cancelled, cancel] = ctx.WithCancel();
  cancel();
  auto [b2, err] = GetBuild(cancelled);
  EXPECT_TRUE(err.Is(vandrel::ErrCanceled())) << err.Message();
  EXPECT_EQ(err.Message().rfind("failed to get build: ", 0), 0u) << err.Message();
}

// Statuses are matched whatever their case, as "QUEUED" and "CrashLoop" show. The empty text is in
// no progress set, so a build without a status does not count as running.
TEST(StatusSets, IgnoreLetterCase) {
  struct Case {
    const operations::StatusSet& set;
    const char* status;
    bool in;
  };
  const Case cases[] = {
      {operations::inProgressBuildStatuses(), "Building", true},
      {operations::inProgressBuildStatuses(), "QUEUED", true},
      {operations::inProgressBuildStatuses(), "pending", true},
      {operations::inProgressBuildStatuses(), "running", true},
      {operations::inProgressBuildStatuses(), "succeeded", false},
      {operations::inProgressBuildStatuses(), "", false},
      {operations::failedComponentStatuses(), "CrashLoop", true},
      {operations::failedComponentStatuses(), "failed", true},
      {operations::failedComponentStatuses(), "running", false},
      {operations::transitionalComponentStatuses(), "Deploying", true},
      {operations::transitionalComponentStatuses(), "rolling", true},
      {operations::transitionalComponentStatuses(), "starting", true},
      {operations::transitionalComponentStatuses(), "stopping", true},
      {operations::transitionalComponentStatuses(), "running", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.set.Contains(c.status), c.in) << c.status;
}

// The rows sit on the edges of each pattern. A commit has 7 to 40 lower-case hex digits: "abc1234"
// passes, while "abc123" with six and the text with 41 fail. A mode has three or four octal
// digits, so "0755" passes and "888" does not.
TEST(Patterns, MatchWhatTheyShould) {
  struct Case {
    // A reference, because an RE2 object cannot be copied.
    const re2::RE2& pattern;
    const char* text;
    bool match;
  };
  const Case cases[] = {
      {operations::commitSHAPattern(), "abc1234", true},
      {operations::commitSHAPattern(), "0123456789abcdef0123456789abcdef01234567", true},
      {operations::commitSHAPattern(), "abc123", false},
      {operations::commitSHAPattern(), "ABC1234", false},
      {operations::commitSHAPattern(), "0123456789abcdef0123456789abcdef012345678", false},
      {operations::commitSHAPattern(), "main", false},
      {operations::modePattern(), "644", true},
      {operations::modePattern(), "0755", true},
      {operations::modePattern(), "64", false},
      {operations::modePattern(), "888", false},
      {operations::modePattern(), "07555", false},
      {operations::engineImageLabelPattern(), "nginx", true},
      {operations::engineImageLabelPattern(), "registry.example.com:5000/team/app:1.2.3", true},
      {operations::engineImageLabelPattern(), "localhost/app@", true},
      {operations::engineImageLabelPattern(), "Upper/App", false},
  };
  for (const Case& c : cases) {
    // A pattern that failed to compile matches nothing, so without this check the rows expecting
    // no match would pass for the wrong reason.
    ASSERT_TRUE(c.pattern.ok()) << c.pattern.error();
    EXPECT_EQ(re2::RE2::FullMatch(c.text, c.pattern), c.match) << c.text;
  }
  std::string name;
  // The captured part is the last path segment without registry, folder or tag. The colon before
  // the port 5000 must not be mistaken for the start of a tag.
  ASSERT_TRUE(re2::RE2::FullMatch("registry.example.com:5000/team/my-app:1.2.3", operations::engineImageLabelPattern(),
                                  &name));
  EXPECT_EQ(name, "my-app");
}

// There are two forms of the check. Given an HTTP method, it lets an empty name pass for GET but
// refuses it for PUT. Without a method it speaks of command-line options and lets an empty name
// through. Both refuse "." and "..", and the message names the parameter at fault, not the first
// one in the list.
TEST(Names, RefusedByTheCataloguesRuleBeforeAnyRequest) {
  std::string empty, dot = ".", dots = "..", good = "p";
  EXPECT_FALSE(operations::CheckPathNames("GET", {{"project", empty}}));
  EXPECT_FALSE(operations::CheckPathNames("PUT", {{"project", good}, {"stage", good}}));
  EXPECT_EQ(operations::CheckPathNames("PUT", {{"project", good}, {"stage", empty}}).Message(),
            "path parameter stage must not be empty");
  EXPECT_EQ(operations::CheckPathNames("GET", {{"project", dot}}).Message(),
            "path parameter project must not be \".\"");
  EXPECT_EQ(operations::CheckPathNames("DELETE", {{"user", dots}}).Message(),
            "path parameter user must not be \"..\"");
  // From the command line, in the user's terms; an empty name is the request's to refuse.
  EXPECT_FALSE(operations::CheckPathNames({{"--project", good}, {"--stage", empty}}));
  EXPECT_EQ(operations::CheckPathNames({{"--project", good}, {"<config>", dots}}).Message(),
            R"(Invalid value ".." for <config>: "." and ".." are not names)");
}

TEST(Quote, EscapesWhatDoesNotShow) {
  struct Case {
    // The text is a std::string because one row contains a zero byte; built from a plain character
    // pointer, that text would end after "nul".
    std::string text, want;
  };
  const Case cases[] = {
      {"p", R"("p")"},
      {"a\"b", R"("a\"b")"},
      {"back\\slash", R"("back\\slash")"},
      {"line\nbreak\ttab", R"("line\nbreak\ttab")"},
      {std::string("nul\0x", 5), R"("nul\x00x")"},
      {"\x7f", R"("\x7f")"},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"bad\xff", R"("bad\xff")"},
      {"nb\xc2\xa0sp", R"("nb\u00a0sp")"},
      {"", R"("")"},
  };
  for (const Case& c : cases) EXPECT_EQ(operations::Quote(c.text), c.want) << c.text;
}

// A context without a clock falls back to the system clock, and the comparison needs SystemClock
// to give the same object each time. The fake one is found only through the context it was put
// into. Its Sleep moves its own time forward, from 1000 to 1002, instead of waiting.
TEST(Clock, TravelsInTheContext) {
  vandrel::Context ctx;
  EXPECT_EQ(utils::ClockOf(ctx), utils::SystemClock());
  auto [withFake, fake] = support::WithFakeClock(ctx, vandrel::Timestamp::FromUnix(1000));
  EXPECT_EQ(utils::ClockOf(withFake)->Now(), vandrel::Timestamp::FromUnix(1000));
  EXPECT_FALSE(utils::ClockOf(withFake)->Sleep(withFake, std::chrono::seconds(2)));
  EXPECT_EQ(fake->Now(), vandrel::Timestamp::FromUnix(1002));
}

// A long sleep has to end early, with the error that tells why the context ended: deadline or
// cancellation. Only a sleep that ran its full time gives no error.
TEST(Clock, SystemSleepEndsWithTheContext) {
  auto clock = utils::SystemClock();
  vandrel::Context root;
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(clock->Sleep(root.WithTimeout(std::chrono::milliseconds(20)), std::chrono::seconds(30))
                  .Is(vandrel::ErrDeadlineExceeded()));

  auto [ctx, cancel] = root.WithCancel();
  // Cancelling needs a second thread because Sleep blocks this one. The 20 ms pause makes it
  // likely that the sleep has begun by then.
  std::thread canceller([cancel = cancel] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    cancel();
  });
  EXPECT_TRUE(clock->Sleep(ctx, std::chrono::seconds(30)).Is(vandrel::ErrCanceled()));
  // A std::thread destroyed while still joinable ends the program, so it is joined before the test
  // returns.
  canceller.join();
  // Covers both sleeps, which would take 60 seconds if neither ended early. Ten seconds leaves
  // plenty of room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

  EXPECT_FALSE(clock->Sleep(root, std::chrono::milliseconds(1)));
}

}  // namespace
