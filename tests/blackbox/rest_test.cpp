// "vandrel rest": one raw request below the active endpoint, and its answer as it came.

#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_platform.hpp"
#include "support/vandrel_runner.hpp"

namespace {

using support::Answer;
using testing::HasSubstr;
using testing::Not;

// A fresh fixture is built for each test, so scripts, recorded requests and the home folder do not
// pass from one test to the next. Within a test they add up, which is why the loops look at Last()
// or check for no requests at all.
class Rest : public testing::Test {
 protected:
  void SetUp() override { platform.Start(); }
  void TearDown() override { platform.Stop(); }

  // With an access key: no login step.
  support::RunResult Run(std::vector<std::string> args) {
    // Goes in front of the test's own arguments, so a test lists just what follows "rest"; even
    // Run({"--help"}) asks for the help of this command.
    args.insert(args.begin(), {"rest", "--access-key", "k:s"});
    return support::Vandrel::Against(platform, home).Run(std::move(args));
  }

  support::FakePlatform platform;
  support::TempDir home;
};

TEST_F(Rest, SendsTheRequestBelowTheEndpoint) {
  // Scripted with "/v1" while --uri below has none: the endpoint contributes that part.
  platform.Script("GET", "/v1/users/me", Answer::Json(200, "{}"));
  auto result = Run({"--method", "GET", "--uri", "/users/me"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  auto request = platform.Last();
  EXPECT_EQ(request.target, "/v1/users/me");
  // The key is sent as given, k:s, behind its own scheme name and not as a bearer token.
  EXPECT_EQ(request.Header("Authorization"), "access-key k:s");
  EXPECT_EQ(request.Header("Content-Type"), "application/json");
  EXPECT_EQ(request.Header("Accept"), "application/json");
  EXPECT_EQ(request.Header("User-Agent"), "Vandrel-CLI/test-version");
}

TEST_F(Rest, EncodesTheQuery) {
  // Keys are sorted, yet values under one key keep their order: b=2, a=1 becomes a=1&b=2, but a=2,
  // a=1 stays. "k=x=y" keeps the value x, a comma splits one item into two, a space turns into "+"
  // and "&" into %26, and a name without "=" gets an empty value.
  struct Case {
    std::vector<std::string> items;
    std::string query;
  } cases[] = {
      {{"b=2", "a=1"}, "a=1&b=2"},
      {{"k=x=y"}, "k=x"},
      {{"a=1,b=2"}, "a=1&b=2"},
      {{"a=2", "a=1"}, "a=2&a=1"},
      {{"q=a b&c"}, "q=a+b%26c"},
      {{"flag"}, "flag="},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--method", "GET", "--uri", "/x"};
    // Each item gets its own --query flag, so the case "a=1,b=2" shows the split inside a single
    // flag.
    for (const std::string& item : c.items) args.insert(args.end(), {"--query", item});
    auto result = Run(args);
    // /v1/x is not scripted in this test; what counts is the target that was recorded, and the
    // exit code is 0 all the same.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(platform.Last().target, "/v1/x?" + c.query);
  }
}

TEST_F(Rest, SendsTheBodyWithEveryMethod) {
  std::string payload = home.Path() + "/payload.json";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // program opens it. Its final newline is there to be seen again in the request.
  std::ofstream(payload) << "{\"from\":\"file\"}\n";
  // GET, DELETE and OPTIONS are in the list on purpose: a body given with them is sent too, not
  // dropped.
  for (std::string method : {"GET", "POST", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
    platform.Script(method, "/v1/x", Answer::Json(200, "{}"));
    auto result = Run({"--method", method, "--uri", "/x", "--body", "{\"a\":1}"});
    EXPECT_EQ(result.exitCode, 0) << method << result.err;
    EXPECT_EQ(platform.Last().method, method);
    EXPECT_EQ(platform.Last().body, "{\"a\":1}") << method;

    // A leading "@" makes the rest of the value a path, and the content of that file is sent byte
    // for byte, newline included.
    result = Run({"--method", method, "--uri", "/x", "--body", "@" + payload});
    EXPECT_EQ(platform.Last().body, "{\"from\":\"file\"}\n") << method;
  }
  // HEAD stands apart because its answer carries no body, so there is no JSON to script; it is
  // sent without --body as well.
  platform.Script("HEAD", "/v1/x", Answer{200, {}, "", {}, ""});
  auto result = Run({"--method", "HEAD", "--uri", "/x"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(platform.Last().method, "HEAD");
}

TEST_F(Rest, RefusesBadInputBeforeAnyRequest) {
  // The method names are case-sensitive, so "patch" is refused. An accepted uri starts with one
  // slash: an empty one, two slashes, or a start such as "@" or "." is turned away.
  struct Case {
    std::vector<std::string> args;
    std::string message;  // on stdout, or on stderr for the parser's errors
  } cases[] = {
      {{"--method", "GET", "--uri", "/x", "--body", "@" + home.Path() + "/missing"},
       "  ERROR   Failed to read file: open " + home.Path() + "/missing: " + support::ProgramMissingFileReason() + "\n"},
      {{"--method", "patch", "--uri", "/x"}, "must be one of 'GET', 'POST', 'PUT', 'DELETE', 'HEAD', 'PATCH' or 'OPTIONS'"},
      {{"--method", "GET"}, "required flag(s) \"uri\" not set"},
      // The address must stay on the endpoint's host.
      {{"--method", "GET", "--uri", "http://other.example/x"}, "  ERROR   Invalid uri: "},
      {{"--method", "GET", "--uri", "@other.example/x"}, "  ERROR   Invalid uri: "},
      {{"--method", "GET", "--uri", ".other.example/x"}, "  ERROR   Invalid uri: "},
      {{"--method", "GET", "--uri", "//other.example/x"}, "  ERROR   Invalid uri: "},
      {{"--method", "GET", "--uri", ""}, "  ERROR   Invalid uri: "},
  };
  for (const Case& c : cases) {
    auto result = Run(c.args);
    EXPECT_EQ(result.exitCode, 1) << c.args.back();
    // Both streams are joined because the command's own refusals and the parser's errors arrive on
    // different ones.
    EXPECT_THAT(result.out + result.err, HasSubstr(c.message)) << c.args.back();
  }
  // Nothing clears the record during the loop, so this covers all the cases at once.
  EXPECT_TRUE(platform.Requests().empty());
}

TEST_F(Rest, PrintsJsonAnswersWhateverTheStatus) {
  // "table" prints the answer as it came, "json" and "yaml" print it parsed with sorted keys. The
  // large number shows the difference: untouched in the table form, but rounded to 17 digits,
  // 12345678901234567000, as json. An answer that is not JSON prints nothing, even with status
  // 500.
  struct Case {
    Answer answer;
    std::string output;  // --output
    std::string printed;
  } cases[] = {
      {Answer::Json(404, R"({"b":1,"a":[1,2]})"), "table", "{\"b\":1,\"a\":[1,2]}\n"},
      {Answer::Json(404, R"({"b":1,"a":[1,2]})"), "json", "{\"a\":[1,2],\"b\":1}\n"},
      {Answer::Json(404, R"({"b":1,"a":[1,2.5]})"), "yaml", "a:\n  - 1\n  - 2.5\nb: 1\n\n"},
      {Answer::Json(200, R"({"n":12345678901234567890})"), "table", "{\"n\":12345678901234567890}\n"},
      {Answer::Json(200, R"({"n":12345678901234567890})"), "json", "{\"n\":12345678901234567000}\n"},
      {Answer{200, {{"Content-Type", "text/html"}}, "<html></html>", {}, ""}, "table", ""},
      {Answer{500, {{"Content-Type", "text/html"}}, "<html></html>", {}, ""}, "json", ""},
      {Answer{204, {}, "", {}, ""}, "json", ""},
  };
  for (const Case& c : cases) {
    platform.Script("GET", "/v1/x", c.answer);
    auto result = Run({"--method", "GET", "--uri", "/x", "-o", c.output});
    // 404 and 500 end with 0 too: the exit code tells that an answer came, not what its status
    // was.
    EXPECT_EQ(result.exitCode, 0) << c.answer.body;
    EXPECT_EQ(result.out, c.printed) << c.answer.body << " " << c.output;
  }
}

TEST_F(Rest, IsHidden) {
  EXPECT_THAT(Run({"--help"}).out, HasSubstr("EXPERIMENTAL: Use the native REST API"));
  // Looks for the name at the start of a command line in the root help, with two spaces before it,
  // so the same word inside another text would not disturb the check.
  EXPECT_THAT(support::Vandrel().Run({"--help"}).out, Not(HasSubstr("\n  rest ")));
}

}  // namespace
