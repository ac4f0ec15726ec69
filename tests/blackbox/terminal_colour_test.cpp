// The list tables on a colour terminal: their colours reach it as colour codes drawn around the
// text, never as text, and without the codes the screen holds the same bytes as with NO_COLOR.
// The platform's own escape sequences still show as escapes, and -o json writes every control
// character a terminal acts on as a \u escape.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/colour_codes.hpp"
#include "support/fake_platform.hpp"
#include "support/vandrel_runner.hpp"

namespace {

using support::Answer;
using support::WithoutColours;
using testing::HasSubstr;
using testing::Not;

// One GET that the platform answers with status 200 and `json` as the body.
struct ColourServed {
  std::string path;  // below "/v1"
  std::string json;
};

// One command and the answers it needs. `args` starts at the command word, because ShownOnTerminal
// puts the access key in front of it. `served` may be empty, as for list cli-config, and so may
// `coloured`, when a test makes its own checks on the output.
struct ColourCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<ColourServed> served;
  // Coloured cells, or parts of them, as a colour terminal gets them.
  std::vector<std::string> coloured;
};

// What a terminal of 200 columns shows of the case's command, with colour and with NO_COLOR, from
// one platform (the endpoint in `list cli-config` stays the same).
struct Shown {
  // Output of the run with NO_COLOR unset, its colour codes still in place.
  std::string coloured;
  std::string plain;
};

// Runs the command twice, one run after the other, each with a fresh home directory, so that
// nothing the first run leaves on disk can change the second. A run that exits with anything but 0
// fails the calling test, yet its output is still returned and compared.
Shown ShownOnTerminal(const ColourCase& c) {
  support::FakePlatform platform;
  platform.Start();
  // Scripted once, before either run, so that both tables are drawn from the same data and can
  // differ only by colour.
  for (const ColourServed& s : c.served) platform.Script("GET", "/v1" + s.path, Answer::Json(200, s.json));
  auto run = [&](bool colour) {
    support::TempDir home;
    // UTC keeps the printed times independent of the machine. TERM names a colour terminal in both
    // runs, which leaves NO_COLOR as the only difference between them.
    support::Vandrel program = support::Vandrel(home).Env("TZ", "UTC").Env("TERM", "xterm-256color");
    if (colour) program.Unset("NO_COLOR");
    // Written for every case, but list cli-config prints it: active_config is what makes the
    // expected cell "* default" rather than a bare name. The endpoint holds the platform's
    // address, which is why one platform has to serve both runs.
    program.WriteConfig({{"active_config", "default"},
                         {"configs",
                          {{"default", {{"endpoint", platform.Address() + "/v1"}}},
                           {"other", {{"endpoint", "https://other.invalid/v1"}, {"default_project", "p9"}}}}}});
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--access-key", "k:s"});
    // The tests look for each cell as one unbroken run of bytes, so a narrower terminal that
    // wrapped a cell would make them fail although its colour is right.
    support::ChildProcess child = program.StartOnTerminal(args, 200, 50);
    // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda has to return a
    // string.
    EXPECT_EQ(child.Wait(), 0) << c.name << "\n" << child.Out();
    return child.Out();
  };
  // Elements of a braced list are evaluated from left to right, so the coloured run ends before
  // the plain one starts.
  Shown shown{run(true), run(false)};
  platform.Stop();
  return shown;
}

// The order of these definitions matters: kColourStage is built from this string, and kColourCases
// from both, when the program starts.
const std::string kColourProject = "/pipeline/projects/p1";
const std::string kColourStage = kColourProject + "/stages/st";

// The codes are 31 red, 32 green, 33 yellow, 90 grey, 91 bright red, 94 bright blue, 101;30 black
// on bright red, 1;39 bold in the default colour, and 0 to reset. A word has no fixed colour:
// running is green in list stage but yellow in list build. Text around a coloured part, such as "h
// (" before "not ready", is included where the colour must start or stop inside a cell. Each case
// needs an answer for every path its command reads, for example the user u1 behind released_by in
// list release.
const std::vector<ColourCase> kColourCases = {
    {"list stage",
     {"list", "stage", "-p", "p1"},
     {{kColourProject + "/stages",
       R"([{"name":"dev","type":"dev","status":"running"},{"name":"b","type":"qa","status":"pending"},)"
       R"({"name":"q","type":"qa","status":"suspended","outpost_uri":"https://o.invalid"}])"}},
     {"\x1b[32mrunning\x1b[0m", "\x1b[90mpending\x1b[0m", "\x1b[33msuspended\x1b[0m (on Outpost) "}},
    {"list component",
     {"list", "component", "-p", "p1", "-s", "st"},
     {{kColourStage + "/components", R"([{"name":"web","status":"deployed"},{"name":"job","status":"failed"}])"},
      {kColourStage + "/components/web/status",
       R"({"name":"web","status":"deployed","instances":[{"status":"running"}],)"
       R"("ingresses":[{"url":"https://w.invalid","ready":true},{"host":"h","ready":false}]})"},
      {kColourStage + "/components/job/status",
       R"({"name":"job","status":"failed","instances":[],"scheduled":{"config":"@daily","suspended":true}})"}},
     {"\x1b[32mdeployed\x1b[0m", "\x1b[31mfailed\x1b[0m", "https://w.invalid (\x1b[32mready\x1b[0m)",
      "h (\x1b[33mnot ready\x1b[0m)", "scheduled: @daily (\x1b[33msuspended\x1b[0m)"}},
    {"list access-key",
     {"list", "access-key"},
     {{"/users/_/access-keys",
       R"([{"key":"k1","secret":"s1","created":"2025-01-01T00:00:00Z","active":true},)"
       R"({"key":"k2","secret":"s2","created":"2025-01-01T00:00:00Z","active":false}])"}},
     {"\x1b[32myes\x1b[0m", "\x1b[31mno\x1b[0m"}},
    {"list backup",
     {"list", "backup", "-p", "p1", "-s", "st"},
     {{kColourStage + "/backups",
       R"([{"name":"b1","backup_ts":"2025-03-01T00:00:00Z","components":[{"storages":[]}]},)"
       R"({"name":"b2","backup_ts":"2025-04-01T00:00:00Z","components":[{"storages":[{"ready":false}]}]},)"
       R"({"name":"b3","backup_ts":"2025-05-01T00:00:00Z","components":[{"name":"c"}]}])"}},
     {"\x1b[32mready\x1b[0m", "\x1b[33mnot ready\x1b[0m", "\x1b[31mnot ready\x1b[0m"}},
    {"list release",
     {"list", "release", "-p", "p1", "-s", "st"},
     {{kColourStage + "/releases",
       R"([{"name":"r1","status":"deployed","active":true,"released_by":"u1","release_ts":"2025-01-01T00:00:00Z",)"
       R"("build":{"name":"b1"},"config":{"name":"cfg","status":"ok"}},)"
       R"({"name":"r2","status":"failed","released_by":"u1","release_ts":"2025-02-01T00:00:00Z","build":{"name":"b2"}}])"},
      {"/users/u1", R"({"uid":"u1","name":"Alice"})"}},
     {"\x1b[32mdeployed\x1b[0m", "\x1b[31mfailed\x1b[0m", "\x1b[90m-\x1b[0m"}},
    {"list release, current view",
     {"list", "release", "-p", "p1"},
     {{kColourProject + "/stages", R"([{"name":"a","type":"qa","status":"suspended"}])"}},
     {"\x1b[90mnone\x1b[0m"}},
    {"list build",
     {"list", "build", "-p", "p1"},
     {{kColourProject + "/builds",
       R"([{"name":"b1","build_ts":"2025-05-01T10:00:00Z","commit":"abc","status":"succeeded"},)"
       R"({"name":"b2","build_ts":"2025-05-02T10:00:00Z","status":"running"},)"
       R"({"name":"b3","build_ts":"2025-05-03T10:00:00Z","status":"pending"}])"}},
     {"\x1b[32msucceeded\x1b[0m", "\x1b[33mrunning\x1b[0m", "\x1b[90mpending\x1b[0m"}},
    {"list auto-release",
     {"list", "auto-release", "-p", "p1", "-s", "st"},
     {{kColourStage + "/continuous-delivery",
       R"([{"branch":"main","config":"cfgA","active":true},{"branch":"feat","config":"gone","active":false},)"
       R"({"branch":"Dev","active":true}])"},
      {kColourStage + "/configs", R"([{"name":"cfgA","status":"ok"}])"}},
     {"\x1b[90m<use current one>\x1b[0m", "\x1b[91mgone (missing)\x1b[0m", "\x1b[32myes\x1b[0m",
      "\x1b[31mno\x1b[0m"}},
    {"list cli-config", {"list", "cli-config"}, {}, {"\x1b[32m* default\x1b[0m", "\x1b[90m-\x1b[0m"}},
    {"list vulnerabilities of a component",
     {"list", "vulnerabilities", "b1", "-p", "p1", "-c", "web"},
     {{kColourProject + "/builds/b1/components/web/vulnerabilities",
       R"({"vulnerabilities":[{"vulnerability_id":"CVE-1","severity":"CRITICAL","title":"t","pkg_name":"libc",)"
       R"("fixed_version":"1.2","published_ts":"2024-01-02T00:00:00Z"},)"
       R"({"vulnerability_id":"L-1","severity":"LOW","title":"l","published_ts":"2024-01-02T00:00:00Z"}]})"}},
     {"\x1b[31mCRITICAL\x1b[0m", "\x1b[94mLOW\x1b[0m", "\x1b[32m1.2\x1b[0m", "\x1b[90m-\x1b[0m"}},
    {"list vulnerabilities, one in detail",
     {"list", "vulnerabilities", "b1", "-p", "p1", "-c", "web", "--id", "CVE-1"},
     {{kColourProject + "/builds/b1/components/web/vulnerabilities",
       R"({"vulnerabilities":[{"vulnerability_id":"CVE-1","severity":"HIGH","title":"t","pkg_name":"libc",)"
       R"("published_ts":"2024-01-02T00:00:00Z"}]})"}},
     {"| \x1b[101;30mHIGH\x1b[0m\x1b[1;39m CVE-1 - ", "| Path: \x1b[90m-\x1b[0m ",
      "| Fixed Version: \x1b[33mSee references below for potential mitigations\x1b[0m "}},
};

TEST(TerminalColour, ListTablesDrawTheirColoursAsCodesAroundTheSameCharacters) {
  for (const ColourCase& c : kColourCases) {
    const auto [coloured, plain] = ShownOnTerminal(c);
    // This finds the cell anywhere in the output; it does not check its row or column.
    for (const std::string& cell : c.coloured) EXPECT_THAT(coloured, HasSubstr(cell)) << c.name;
    // The doubled backslash makes this the four visible characters \x1b, an escape printed as
    // text. The next check looks for the real ESC byte.
    EXPECT_THAT(coloured, Not(HasSubstr("\\x1b"))) << c.name;
    EXPECT_THAT(plain, Not(HasSubstr("\x1b"))) << c.name;
    // Equality also checks the padding. A coloured "running" is 16 bytes, 5 for the colour, 7 for
    // the word and 4 for the reset, but takes 7 columns. A table that padded by bytes would add 9
    // spaces too few, and the two outputs would differ.
    EXPECT_EQ(WithoutColours(coloured), plain) << c.name;
  }
}

TEST(TerminalColour, ThePlatformsEscapeSequencesStillShowAsEscapes) {
  const ColourCase c{"a stage name with a colour code",
                     {"list", "stage", "-p", "p1"},
                     {{kColourProject + "/stages", R"([{"name":"x\u001b[31my","type":"dev","status":"running"}])"}},
                     {}};
  const auto [coloured, plain] = ShownOnTerminal(c);
  EXPECT_THAT(coloured, HasSubstr("| x\\x1b[31my")) << coloured;
  // The same row still has its status in real codes: escaping applies to the platform's text and
  // not to the colours the program adds.
  EXPECT_THAT(coloured, HasSubstr("\x1b[32mrunning\x1b[0m")) << coloured;
  EXPECT_THAT(coloured, Not(HasSubstr("x\x1b[31my")));
  EXPECT_EQ(WithoutColours(coloured), plain);
}

// DEL and the C1 controls (here U+009B, a one-byte CSI) would act on a terminal that shows the
// output as C0 controls do.
TEST(TerminalColour, JsonOutputEscapesDelAndC1Controls) {
  support::FakePlatform platform;
  platform.Start();
  // The bytes c2 9b are U+009B in UTF-8; followed by "2J" they would clear the screen. The literal
  // is split after \x9b because a hex escape takes in every hex digit that follows, and the "2" is
  // one. JSON lets both characters stand unescaped in a string, so the answer is valid.
  platform.Script("GET", "/v1" + kColourProject + "/stages",
                  Answer::Json(200, "[{\"name\":\"a\x7f\xc2\x9b" "2Jb\",\"type\":\"dev\",\"status\":\"running\"}]"));
  support::RunResult result =
      support::Vandrel::Against(platform).Run({"--access-key", "k:s", "list", "stage", "-p", "p1", "-o", "json"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, R"([{"name":"a\u007f\u009b2Jb","status":"running","type":"dev"}])"
                        "\n");
  platform.Stop();
}

}  // namespace
