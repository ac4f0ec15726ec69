// "vandrel validate manifest" on the real binary against the fake platform: what goes on the wire
// for each file format, how the findings print, and what is refused before anything is sent.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <yaml-cpp/binary.h>

#include "support/fake_platform.hpp"
#include "support/vandrel_runner.hpp"

namespace {

using nlohmann::json;
using support::Answer;
using testing::HasSubstr;
using testing::StartsWith;

constexpr const char* kPath = "/v1/pipeline/validators/manifest";
// Printed on standard output ahead of the findings or the error, so expected texts start with it.
// The match on the name heeds letter case: Vandrel.YAML gets the warning too.
constexpr const char* kNameWarning =
    " WARNING  Only these file names are supported by Vandrel: vandrel.yaml, vandrel.yml, vandrel.json\n";

class ValidateManifest : public testing::Test {
 protected:
  void SetUp() override { platform.Start(); }
  void TearDown() override { platform.Stop(); }

  // Scripts the validator's answer for the runs that follow. One call can serve several runs, and
  // a test that calls it again relies on the new answer taking the place of the old.
  void Verdict(const std::string& body, int status = 200) { platform.Script("POST", kPath, Answer::Json(status, body)); }
  // Writes `content` at `relative` below the test's folder and validates it.
  support::RunResult Validate(const std::string& relative, const std::string& content,
                              std::vector<std::string> extra = {}) {
    // The cases of one test share the folder, so a later case with the same `relative` writes over
    // the earlier file.
    support::WriteText(files / relative, content);
    std::vector<std::string> args{"--access-key", "k:s", "validate", "manifest", files / relative};
    args.insert(args.end(), extra.begin(), extra.end());
    return support::Vandrel::Against(platform).Run(args);
  }
  // The bytes the validator received.
  std::string Received() const {
    // Undoes the base64 so that tests compare the exact bytes, key order and spacing included. It
    // looks at the last request only, so it means something only after a run that sent one; `at`
    // throws when the field is absent.
    auto bytes = YAML::DecodeBase64(json::parse(platform.Last().body).at("manifest_base64").get<std::string>());
    return std::string(bytes.begin(), bytes.end());
  }
  // Counts over the whole test, not per run: compare it with a value taken before the run.
  size_t Sent() const { return platform.Requests().size(); }

  support::FakePlatform platform;
  support::TempDir files;
};

TEST_F(ValidateManifest, SendsEachFormatAsItsPathSays) {
  struct Case {
    std::string file, content, sent, warning;
  } cases[] = {
      {"d/vandrel.yaml", "name: app\nreplicas: 1\nratio: 0.5\non: true\nport: \"8080\"\nnone: ~\n",
       R"({"name":"app","none":null,"on":true,"port":"8080","ratio":0.5,"replicas":1})", ""},
      {"d/vandrel.yml", "big: 123456789012345678901234567890\n", R"({"big":123456789012345678901234567890})", ""},
      {"d/vandrel.json", "{ \"b\": [1, 2.5e3],\n \"a\": \"<x>\" }", R"({"a":"\u003cx\u003e","b":[1,2500]})", ""},
      {"d/manifest.txt", "raw: [bytes\n", "raw: [bytes\n", kNameWarning},
      {"d.yaml.d/Vandrel.YAML", "a: 1\n", R"({"a":1})", kNameWarning},
      {"dé/manifest-ü.yaml", "a: 1\n", R"({"a":1})", kNameWarning},
  };
  Verdict(R"({"messages":[{"type":"ok","message":"fine"}]})");
  for (const Case& c : cases) {
    auto result = Validate(c.file, c.content);
    EXPECT_EQ(result.exitCode, 0) << c.file << result.out;
    const std::string name = c.file.substr(c.file.rfind('/') + 1);
    EXPECT_EQ(result.out, c.warning + " SUCCESS  The specified manifest '" + name + "' is fine.\n") << c.file;
    EXPECT_EQ(platform.Last().method + " " + platform.Last().path, std::string("POST ") + kPath);
    EXPECT_EQ(Received(), c.sent) << c.file;
  }
}

// Findings are grouped by type and keep the answer's order within a type, so e1 stays before e2.
// Types other than the exact lower-case ok, warning and error print nothing. The status is 0 even
// with errors among the findings: it tells that the validation ran, not that the manifest passed.
TEST_F(ValidateManifest, PrintsFindingsOkThenWarningsThenErrors) {
  struct Case {
    std::string verdict, out;
  } cases[] = {
      {R"({"messages":[{"type":"error","message":"e1"},{"type":"ok","message":"o1"},{"type":"info","message":"i1"},
           {"type":"warning","message":"w1"},{"type":"error","message":"e2"}]})",
       " SUCCESS  o1\n WARNING  w1\n  ERROR   e1\n  ERROR   e2\n"},
      {R"({"messages":[]})", ""},
      {R"({"messages":[{"type":"OK","message":"shouting"}]})", ""},
  };
  for (const Case& c : cases) {
    Verdict(c.verdict);
    auto result = Validate("vandrel.yaml", "a: 1\n");
    EXPECT_EQ(result.exitCode, 0) << c.verdict;
    EXPECT_EQ(result.out, c.out) << c.verdict;
  }
  // With `-o json` the answer itself is printed, re-encoded: "message" now comes before "type".
  Verdict(R"({"messages":[{"type":"ok","message":"fine"}]})");
  auto raw = Validate("vandrel.yaml", "a: 1\n", {"-o", "json"});
  EXPECT_EQ(raw.out, R"({"messages":[{"message":"fine","type":"ok"}]})"
                     "\n");
}

TEST_F(ValidateManifest, RefusesWithoutSendingWhatCannotBeConverted) {
  std::string laughs = "a0: &a0 [x, x, x, x, x, x, x, x, x]\n";
  // Each level lists the one before it nine times, so a few hundred bytes of text stand for 9^10
  // (about 3.5 billion) values in a9. The limit of 100000 is already passed at a5, with 9^6 =
  // 531441.
  for (int i = 1; i <= 9; ++i) {
    std::string prev = "*a" + std::to_string(i - 1);
    laughs += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [";
    for (int j = 0; j < 8; ++j) laughs += prev + ", ";
    laughs += prev + "]\n";
  }
  // The first case shows that a folder's name counts as well: `app.json.d` has vandrel.yaml read
  // as JSON, where `a: 1` fails. The text of x's is 1048577 bytes, one over the limit. The last
  // case opens 2001 arrays and closes none, and must still end in an ordinary error line.
  struct Case {
    std::string file, content, error;
  } cases[] = {
      {"t/app.json.d/vandrel.yaml", "a: 1\n", "  ERROR   Failed to parse JSON: "},
      {"vandrel.yaml", "a: [1, 2\n", "  ERROR   Failed to parse YAML: "},
      {"vandrel.yaml", "1: x\n", "  ERROR   Failed to encode manifest data: mapping key 1 at line 1 is not a string\n"},
      {"vandrel.yaml", laughs, "  ERROR   Failed to parse YAML: aliases expand to more than 100000 values\n"},
      {"vandrel.txt", std::string((1 << 20) + 1, 'x'), "  ERROR   Failed to read manifest file: "},
      {"vandrel.json", "[" + std::string(2000, '[') , "  ERROR   Failed to parse JSON: "},
  };
  for (const Case& c : cases) {
    size_t before = Sent();
    auto result = Validate(c.file, c.content);
    EXPECT_EQ(result.exitCode, 1) << c.file << c.error;
    std::string out = result.out;
    // Only vandrel.txt gets the name warning here; removing it lets all cases be checked by how
    // their error line starts.
    if (out.rfind(kNameWarning, 0) == 0) out.erase(0, std::string(kNameWarning).size());
    EXPECT_THAT(out, StartsWith(c.error)) << c.file;
    EXPECT_EQ(Sent(), before) << c.file << c.error;
  }
  // The same size under a supported name, this time checking the reason given after the prefix.
  auto tooLarge = Validate("vandrel.yml", std::string((1 << 20) + 1, 'x'));
  EXPECT_THAT(tooLarge.out, HasSubstr("is larger than 1048576 bytes"));
  // Runs the program directly, because Validate would create the file that has to be missing.
  auto missing = support::Vandrel::Against(platform).Run({"--access-key", "k:s", "validate", "manifest", files / "no/vandrel.yaml"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_THAT(missing.out, StartsWith("  ERROR   Failed to read manifest file: open "));
}

// With an empty body the error line has only the HTTP status to report. Unlike error findings, a
// failed call ends with status 1.
TEST_F(ValidateManifest, FailedCallIsAnErrorLineAndStatusOne) {
  Verdict("", 500);
  auto result = Validate("vandrel.yaml", "a: 1\n");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "  ERROR   Failed to validate manifest: 500 Internal Server Error\n");
}

}  // namespace
