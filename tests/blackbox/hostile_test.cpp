// The program against hostile files and peers: a configuration file nested without end, servers
// that stall or send without end, texts of the platform carrying terminal controls or characters
// that YAML cannot hold plain, and bodies, uris and port specifications that would go wrong.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "internal/version/version.hpp"
#include "support/fake_platform.hpp"
#include "support/hostile_server.hpp"
#include "support/platform_data.hpp"
#include "support/vandrel_runner.hpp"

namespace {

using support::Answer;
using support::HostileServer;
using testing::HasSubstr;
using testing::Not;

// The result is compared with the program's own message, so the unit must agree with the number: 1
// gives "1 second", 20 gives "20 seconds".
std::string Seconds(std::chrono::seconds limit) {
  return std::to_string(limit.count()) + (limit.count() == 1 ? " second" : " seconds");
}

// Each test gets a new instance, hence its own fake platform and its own empty home. Tests that
// need a misbehaving peer start a HostileServer themselves and point a runner at it; the others
// reach the fake platform through Program().
class Hostile : public testing::Test {
 protected:
  void SetUp() override { platform.Start(); }
  void TearDown() override { platform.Stop(); }

  // Builds a new runner on each call, so a setting such as Env or Timeout does not carry over to
  // the next run, while files in the home do.
  support::Vandrel Program() const { return support::Vandrel::Against(platform, home); }

  support::FakePlatform platform;
  // Takes the platform by reference on construction, so it has to stay declared after it: members
  // are initialised in the order of their declaration.
  support::PlatformData data{platform};
  support::TempDir home;
};

TEST_F(Hostile, ADeeplyNestedConfigurationFileIsLeftAloneAndNothingCrashes) {
  std::string objects;
  // Each level is closed again further down, so the text is well-formed JSON and nothing but its
  // depth can be the reason for refusing it. The same holds for the two array cases; in the last,
  // 1,000 arrays inside one object make 1,001 levels.
  for (int i = 0; i < 20000; ++i) objects += "{\"a\":";
  objects += "1" + std::string(20000, '}');
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"objects 20,000 deep", objects},
      {"arrays 300,000 deep", std::string(300000, '[') + std::string(300000, ']')},
      {"arrays just past the bound", "{\"a\":" + std::string(1000, '[') + std::string(1000, ']') + "}"},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::Vandrel program(home);
    support::WriteText(program.ConfigPath(), c.text);
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--version"}, {"--help"}, {"list", "cli-config"},
          {"set", "cli-config", "--config", "x", "--endpoint", "https://e/v1"}}) {
      auto result = program.Timeout(std::chrono::seconds(60)).Run(args);
      // The version and the help must stay available to a user whose configuration is unreadable;
      // the two commands that need the file have to fail with exit code 1.
      bool reads = args[0] == "list" || args[0] == "set";
      EXPECT_EQ(result.exitCode, reads ? 1 : 0) << args[0] << result.out << result.err;
      if (reads) {
        EXPECT_THAT(result.out, HasSubstr("Cannot read config file "));
      }
      // Checked after every command, above all for "set": if it took an unreadable file for an
      // empty one, it would write a new configuration over what the user had.
      EXPECT_EQ(program.ConfigText(), c.text) << args[0];
    }
  }
}

TEST_F(Hostile, AStalledOrTricklingServerEndsTheExchangeAtTheLimit) {
  // Built from the limit compiled into the program, so changing the limit does not break the
  // expected text.
  const std::string stalled = "the platform sent less than 1 KiB in " + Seconds(version::StallLimit());
  struct Case {
    const char* name;
    HostileServer::Mode mode;
    std::string scheme;
    std::string error;
    bool proxy = false;  // the server is the proxy that http_proxy names, the platform behind it
  } cases[] = {
      {"no answer at all", HostileServer::Mode::Silent, "http", stalled},
      {"a head and then nothing", HostileServer::Mode::HeadThenSilent, "http", stalled},
      {"a head one byte a second", HostileServer::Mode::DrippedHead, "http", stalled},
      {"a body of 10 MB one byte a second", HostileServer::Mode::DrippedBody, "http", stalled},
      {"a TLS handshake never answered", HostileServer::Mode::Silent, "https",
       "no connection within " + Seconds(version::ConnectLimit())},
      {"a proxy that never answers", HostileServer::Mode::Silent, "http",
       "the platform or proxy sent less than 1 KiB in " + Seconds(version::StallLimit()), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Started anew for each case and before the runner, which needs its address for the endpoint
    // or for the proxy variable.
    HostileServer server(c.mode);
    // The limit and a little: a peer that keeps sending, however slowly, cannot hold a run longer.
    auto program = support::Vandrel(home)
                       .Endpoint(c.proxy ? "http://127.0.0.1:9/v1" : server.Address(c.scheme) + "/v1")
                       .Timeout(version::StallLimit() + std::chrono::seconds(10));
    // The endpoint of this case is a loopback port that the test serves nothing on, so the
    // expected stall can come about only if the request goes to the proxy.
    if (c.proxy) program.Env("http_proxy", server.Address(c.scheme));
    auto listed = program.Run({"--access-key", "k:s", "list", "stage", "-p", "p"});
    EXPECT_EQ(listed.exitCode, 1) << listed.out << listed.err;
    EXPECT_THAT(listed.out, HasSubstr("Failed to get stages"));
    EXPECT_THAT(listed.out, HasSubstr(c.error));

    // The same peer is tried through a second command, because "list" and "rest" put different
    // words before the cause; the cause itself must read the same in both.
    auto raw = program.Run({"rest", "--access-key", "k:s", "--method", "GET", "--uri", "/x"});
    EXPECT_EQ(raw.exitCode, 1) << raw.out << raw.err;
    EXPECT_THAT(raw.out, HasSubstr("Failed to send request"));
    EXPECT_THAT(raw.out, HasSubstr(c.error));
  }
}

// The counterpart of the stalled peers: the limit is on how little arrives in a period, not on the
// length of the whole exchange, so a steady sender must be heard to the end.
TEST_F(Hostile, ALargeAnswerSentSteadilyTakesTheTimeItNeeds) {
  HostileServer server(HostileServer::Mode::SteadyBody);
  auto program = support::Vandrel(home).Endpoint(server.Address() + "/v1").Timeout(std::chrono::seconds(60));
  auto raw = program.Run({"rest", "--access-key", "k:s", "--method", "GET", "--uri", "/x"});
  EXPECT_EQ(raw.exitCode, 0) << raw.err << raw.out.substr(0, 300);
  // Looks for the full run of characters in one piece, so an answer cut short or broken up by the
  // program fails here.
  EXPECT_THAT(raw.out, HasSubstr(std::string(HostileServer::kSteadySize - 2, 'x')));
}

// The program's run with its peak resident memory in KiB, which the wrapper writes last on stderr.
support::RunResult RunMeasured(const support::Vandrel& program, std::vector<std::string> args, long& peakKiB) {
  // Python sees "-c" as sys.argv[0], so sys.argv[1:] is the program followed by its own arguments.
  // RUSAGE_CHILDREN counts the finished child and leaves out the interpreter's own memory; the
  // child's exit code is passed on for the caller to check.
  args.insert(args.begin(), {"-c",
                             "import resource, subprocess, sys\n"
                             "code = subprocess.call(sys.argv[1:])\n"
                             "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, file=sys.stderr)\n"
                             "sys.exit(code)",
                             support::ProgramUnderTest()});
  support::RunResult result = program.RunOther("/usr/bin/python3", args);
  // The search starts before the final newline, so it finds the one that ends the previous line.
  // With "warn\n65536\n", 11 characters, it starts at index 9, finds index 4 and the number is
  // read from index 5. With no earlier line the number starts at 0.
  size_t last = result.err.find_last_of('\n', result.err.size() - 2);
  peakKiB = std::atol(result.err.c_str() + (last == std::string::npos ? 0 : last + 1));
  return result;
}

TEST_F(Hostile, AnAnswerPastTheSizeBoundIsRefusedWithinTheBound) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizer keeps a byte of shadow for every eight of the heap: 8 MiB beside the 64 MiB held,
  // which the optimised program (some 65 MiB over a small answer) does not have.
  constexpr long kShadowMiB = 8;
#else
  constexpr long kShadowMiB = 0;
#endif
  // A small answer gives the baseline. What the program and its libraries occupy anyway is in both
  // measurements, so the difference shows what the large answer cost.
  platform.Script("GET", "/v1/x", Answer::Json(200, "{}"));
  long base = 0;
  auto small = RunMeasured(Program(), {"rest", "--access-key", "k:s", "--method", "GET", "--uri", "/x"}, base);
  ASSERT_EQ(small.exitCode, 0) << small.out << small.err;
  struct Case {
    const char* name;
    HostileServer::Mode mode;
  } cases[] = {{"declaring 1 GiB", HostileServer::Mode::DeclaredHuge}, {"endless", HostileServer::Mode::EndlessBody}};
  // A declared size can be refused from the head alone, whereas an endless body has to be counted
  // as it arrives; both must end in the same message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostileServer server(c.mode);
    auto program = support::Vandrel(home).Endpoint(server.Address() + "/v1").Timeout(std::chrono::seconds(120));
    long peak = 0;
    auto result = RunMeasured(program, {"rest", "--access-key", "k:s", "--method", "GET", "--uri", "/x"}, peak);
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr("the answer is larger than 64 MiB"));
    std::printf("peak memory, answer %s: %.1f MiB (a small answer: %.1f MiB)\n", c.name, peak / 1024.0, base / 1024.0);
    // The answer may be held once, up to its 64 MiB bound, with 12 MiB to spare: (64 + 12 + 0) *
    // 1024 = 77,824 KiB over the baseline. A second full copy of the body would exceed this.
    EXPECT_LE(peak - base, (64 + 12 + kShadowMiB) * 1024) << peak << " KiB against " << base;
  }
}

TEST_F(Hostile, TerminalControlsFromThePlatformAreShownEscaped) {
  // The literal is split before "2J" because a hex escape takes every hex digit that follows:
  // unsplit, the 2 would be read as part of \x9b. The bytes c2 9b are UTF-8 for U+009B, a control
  // that terminals may read as the start of a sequence, like ESC [.
  const std::string name = "qa\x1b]0;owned\x07\x1b[31mred\x7f\xc2\x9b" "2J\rx";
  data.Stages("p", nlohmann::json::array({{{"name", name}, {"type", "qa\ttab"}, {"status", "running"}}}));
  auto listed = Program().Run({"--access-key", "k:s", "list", "stage", "-p", "p"});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_THAT(listed.out, HasSubstr("qa\\x1b]0;owned\\x07\\x1b[31mred\\x7f\\u009b2J\\x0dx"));
  EXPECT_THAT(listed.out, Not(HasSubstr("\x1b")));

  // Error messages take another way to the screen than table cells. Here ESC arrives as a JSON
  // escape and becomes a real control once parsed, so escaping has to happen after that.
  platform.Script("GET", "/v1/pipeline/projects/p/stages",
                  Answer::Json(500, R"({"messages":[{"type":"error","message":"bad\u001b[2Jthing\r"}]})"));
  auto failed = Program().Run({"--access-key", "k:s", "list", "stage", "-p", "p"});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_THAT(failed.out, HasSubstr("bad\\x1b[2Jthing\\x0d"));
  EXPECT_THAT(failed.out + failed.err, Not(HasSubstr("\x1b")));
}

TEST_F(Hostile, YamlOutputReadsBackToTheSameText) {
  // Beside line separators, controls and a byte order mark, the list holds text that a YAML 1.1
  // reader takes for another type when unquoted: "yes" becomes true and "12:30" the base-60 number
  // 750.
  const std::vector<std::string> names = {
      "next\xc2\x85line", "line\xe2\x80\xa8sep", "para\xe2\x80\xa9sep", "del\x7f", "bell\x07", "c1\xc2\x9b",
      "bom\xef\xbb\xbf", "caf\xc3\xa9 \xf0\x9f\x9a\x80", "tab\there", "two\nlines", "yes", "12:30",
  };
  nlohmann::json stages = nlohmann::json::array();
  for (const std::string& name : names) stages.push_back({{"name", name}, {"type", "qa"}, {"status", "running"}});
  data.Stages("p", stages);
  auto listed = Program().Run({"--access-key", "k:s", "-o", "yaml", "list", "stage", "-p", "p"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_THAT(listed.out, Not(HasSubstr("\x7f")));

  std::string yamlPath = home / "out.yaml";
  support::WriteText(yamlPath, listed.out);
  // The reader prints the names it got back as JSON, escaped to ASCII, so they compare exactly.
  auto read = support::Vandrel(home).RunOther(
      "/usr/bin/python3", {"-c",
                           "import json, sys, yaml\n"
                           "print(json.dumps([s['name'] for s in yaml.safe_load(open(sys.argv[1], encoding='utf-8'))]))",
                           yamlPath});
  // Stops the test here, as parsing output that is not JSON would throw and hide the reader's own
  // error. The comparison after it covers order and count as well as each name.
  ASSERT_EQ(read.exitCode, 0) << read.err << listed.out;
  EXPECT_EQ(nlohmann::json::parse(read.out), nlohmann::json(names)) << listed.out;
}

TEST_F(Hostile, RestRefusesBodiesItCannotReadWhole) {
  std::string big = home / "big.json";
  support::WriteText(big, "");
  // Extends the empty file to 67,108,865 bytes, one past 64 MiB, without writing any data.
  ASSERT_EQ(::truncate(big.c_str(), (off_t(64) << 20) + 1), 0);
  std::string fifo = home / "fifo";
  // Nothing writes to this pipe, so an ordinary open for reading would wait without end; the
  // program has to refuse it before that.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {std::string("/etc"), std::string("/dev/zero"), fifo, big, home / "missing"}) {
    auto result = Program().Run({"rest", "--access-key", "k:s", "--method", "POST", "--uri", "/x", "--body", "@" + path});
    EXPECT_EQ(result.exitCode, 1) << path << result.out;
    EXPECT_THAT(result.out, HasSubstr("Failed to read file")) << path;
  }
  // The body must be judged before anything is sent, so none of the five runs may leave a request
  // behind.
  EXPECT_TRUE(platform.Requests().empty());
}

TEST_F(Hostile, RestJoinsTheQueryOfTheUriAndRefusesAFragment) {
  struct Case {
    std::string uri;
    std::vector<std::string> query;
    std::string target;
  } cases[] = {
      {"/x?a=1", {"k=v"}, "/v1/x?a=1&k=v"},
      {"/x?a=1", {}, "/v1/x?a=1"},
      {"/x", {"k=v"}, "/v1/x?k=v"},
      {"/x", {}, "/v1/x"},
  };
  platform.Script("GET", "/v1/x", Answer::Json(200, "{}"));
  for (const Case& c : cases) {
    std::vector<std::string> args = {"rest", "--access-key", "k:s", "--method", "GET", "--uri", c.uri};
    // Repeats the flag for each item. An item joins with "&" if the uri already has a query and
    // with "?" if not, as the expected targets show.
    for (const std::string& item : c.query) args.insert(args.end(), {"--query", item});
    auto result = Program().Run(args);
    EXPECT_EQ(result.exitCode, 0) << c.uri << result.err;
    EXPECT_EQ(platform.Last().target, c.target);
  }
  // Drops the requests of the accepted uris, so that the last check speaks for the two refused
  // ones alone.
  platform.Reset();
  for (std::string uri : {"/x#f", "/x?a=1#f"}) {
    auto result = Program().Run({"rest", "--access-key", "k:s", "--method", "GET", "--uri", uri, "--query", "k=v"});
    EXPECT_EQ(result.exitCode, 1) << uri;
    EXPECT_THAT(result.out + result.err, HasSubstr("holds a fragment")) << uri;
  }
  EXPECT_TRUE(platform.Requests().empty());
}

TEST_F(Hostile, APortSpecificationOfMoreThanThreePartsIsRefused) {
  auto result = Program().Run({"--access-key", "k:s", "local-connect", "web", "a:b:c:d", "-p", "p", "-s", "s"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(result.out, HasSubstr("Failed to parse local port: parsing \"a:b:c:d\": more than three parts"));
  // The argument is refused before the platform is asked about the stage or the service.
  EXPECT_TRUE(platform.Requests().empty());
}

TEST_F(Hostile, ABrokenOlderConfigurationDoesNotReplaceTheCurrentOne) {
  support::Vandrel program(home);
  std::string folder = home / ".vandrel";
  const std::string current = R"({"configs":{"default":{"endpoint":"https://e/v1"}},"token":{"id_token":"i"}})";
  support::WriteText(folder + "/config.json", current);
  // Three ways to be unusable: JSON that breaks off, valid JSON that is not an object, and nesting
  // 5,000 deep.
  for (std::string older : {std::string("{\"configs\":"), std::string("[1,2]"), std::string(5000, '[') + std::string(5000, ']')}) {
    support::WriteText(folder + "/config-new.json", older);
    // Newer than config.json, as a migration wants it.
    struct timespec times[2] = {{std::time(nullptr) + 60, 0}, {std::time(nullptr) + 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder + "/config-new.json").c_str(), times, 0), 0);
    auto result = program.Run({"--debug", "list", "cli-config"});
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_THAT(result.out, HasSubstr("Ignoring unreadable " + support::ProgramPath(folder + "/config-new.json")));
    EXPECT_EQ(support::ReadText(folder + "/config.json"), current);
    // The rejected file stays as it was, neither removed nor renamed, so its owner can still
    // repair it.
    EXPECT_EQ(support::ReadText(folder + "/config-new.json"), older);
  }
}

// "set" writes the whole configuration back, including entries it was not asked to change. Saving
// the values in effect for this run would make a passing override permanent.
TEST_F(Hostile, AnEnvironmentOverrideNeverReachesTheFile) {
  support::Vandrel program(home);
  program.WriteConfig({{"configs", {{"default", {{"endpoint", "https://stored/v1"}}}}}});
  auto result = program.Env("CONFIGS.DEFAULT.ENDPOINT", "https://from-env/v1")
                    .Run({"set", "cli-config", "--config", "prod", "--endpoint", "https://prod/v1"});
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  nlohmann::json stored = nlohmann::json::parse(program.ConfigText());
  EXPECT_EQ(stored["configs"]["default"]["endpoint"], "https://stored/v1");
  EXPECT_EQ(stored["configs"]["prod"]["endpoint"], "https://prod/v1");
  // Searches the whole text, which also catches the override stored under some other key.
  EXPECT_THAT(program.ConfigText(), Not(HasSubstr("from-env")));
}

}  // namespace
