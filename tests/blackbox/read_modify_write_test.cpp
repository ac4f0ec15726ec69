// The commands that read a stored whole, change it and write it back: a 2xx read without a record
// writes nothing, and what the record passes through (numbers in unknown keys, nulls) goes back as
// the platform wrote it.

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "add_remove_fixture.hpp"

namespace {

using addremove::AddRemove;
using support::Answer;
using testing::IsEmpty;

// These paths carry "/v1" because they go to platform.Script() directly, which takes the full
// path.
const std::string kEditedStagePath = "/v1/pipeline/projects/p1/stages/dev";
const std::string kIdentities = kEditedStagePath + "/configs/cfg/identities";
const std::string kIngresses = kEditedStagePath + "/configs/cfg/ingresses";

using ReadModifyWrite = AddRemove;

TEST_F(ReadModifyWrite, AReadThatHeldNothingWritesNothing) {
  // Kept apart from the table because the stage commands share it; auto-build belongs to a project
  // and takes no stage.
  const std::vector<std::string> target{"-p", "p1", "-s", "dev"};
  // read is the path whose answer holds nothing, and what is the noun that the error text uses
  // twice. The nouns differ between add and remove for identities, so they can't be derived from
  // the path.
  struct Case {
    std::vector<std::string> args;
    std::string read;
    std::string what;
  } cases[] = {
      {{"add", "auto-build", "-p", "p1"}, "/v1/pipeline/projects/p1/webhooks/build", "auto-build"},
      {{"remove", "auto-build", "-p", "p1"}, "/v1/pipeline/projects/p1/webhooks/build", "auto-build"},
      {{"add", "auto-release", "--branch", "main"}, kEditedStagePath + "/continuous-delivery", "auto-releases"},
      {{"remove", "auto-release", "--branch", "main"}, kEditedStagePath + "/continuous-delivery", "auto-releases"},
      {{"add", "config-identity", "cfg", "--identity", "a", "--aws-role-arn", "r"}, kIdentities,
       "current workload-identities"},
      {{"remove", "config-identity", "cfg", "--identity", "a"}, kIdentities, "workload-identity"},
      {{"add", "config-ingress", "cfg", "--component", "web", "--host", "a"}, kIngresses, "config-ingresses"},
      {{"remove", "config-ingress", "cfg", "--component", "web"}, kIngresses, "config-ingresses"},
      {{"add", "config-ingress-auth", "cfg", "--name", "n", "--type", "basic_auth", "--user", "u:p"}, kIngresses,
       "config-ingresses"},
      {{"remove", "config-ingress-auth", "cfg", "--name", "n"}, kIngresses, "config-ingresses"},
  };
  for (const Case& c : cases) {
    // An empty body and a JSON null both arrive with status 200. Taking either for an empty record
    // would let the command write back a whole that has lost its stored entries.
    for (const char* body : {"", "null"}) {
      SCOPED_TRACE(c.args[0] + " " + c.args[1] + " answered '" + body + "'");
      // Clears the requests of the previous round, so that Writes() speaks for this run alone.
      platform.Reset();
      platform.Script("GET", c.read, Answer::Json(200, body));
      std::vector<std::string> args = c.args;
      // The auto-build rows already bring their "-p p1", so adding the target there would repeat
      // the project and pass a stage.
      if (c.args[1] != "auto-build") args.insert(args.end(), target.begin(), target.end());
      auto result = Run(args);
      EXPECT_EQ(result.exitCode, 1) << result.out;
      // For auto-build this reads "Failed to get auto-build: the answer held no auto-build".
      EXPECT_EQ(result.out, "  ERROR   Failed to get " + c.what + ": the answer held no " + c.what + "\n");
      EXPECT_THAT(Writes(), IsEmpty());
    }
  }
}

// Numbers a double would change, a null in a declared field, and the big integer that already
// came back exact, in unknown keys and fields of the entries that the change leaves alone.
const std::string kNumbers = R"({"a":1.10,"b":-0,"c":1e400,"d":3.141592653589793238462643383279,"e":1E2,)"
                             R"("f":123456789012345678901234567890,"g":[0.5,-0.0]})";

TEST_F(ReadModifyWrite, NumbersAndNullsGoBackAsTheyWereWritten) {
  // An entry for identity b, which adding identity a must leave alone. Read into a double and
  // printed again, 1.10 would lose its zero and 1e400 would overflow. The null under "aws" must
  // not be dropped either.
  const std::string kept = R"({"aws":null,"azure":{"client-id":"c"},"identity":"b","n":)" + kNumbers + "}";
  platform.Script("GET", kIdentities, Answer::Json(200, "[" + kept + "]"));
  platform.Script("PUT", kIdentities, Answer{204, {}, "", {}, ""});
  auto added = Run({"add", "config-identity", "cfg", "-p", "p1", "-s", "dev", "--identity", "a", "--gcp-service-account",
                    "g"});
  EXPECT_EQ(added.exitCode, 0) << added.out;
  // The kept text is spliced in unchanged and the new entry follows it. The keys in kept are
  // already in alphabetical order, so this does not tell whether another order would survive.
  EXPECT_EQ(WrittenBody(), "[" + kept + R"(,{"gcp":{"service-account":"g"},"identity":"a"}])");

  // Also restarts the numbering of the requests, on which the index 1 below depends.
  platform.Reset();
  // The same values one level deeper: the null and the numbers sit in an ingress of component api,
  // while the command adds component web. kNumbers stands a second time under "top", outside the
  // components.
  const std::string api = R"({"ingresses":[{"fqdn":"api.example.com","path":null,"w":)" + kNumbers + R"(}],"name":"api"})";
  platform.Script("GET", kIngresses, Answer::Json(200, R"({"components":[)" + api + R"(],"top":)" + kNumbers + "}"));
  platform.Script("PUT", kIngresses, Answer{204, {}, "", {}, ""});
  platform.Script("POST", kIngresses + "/options/component", Answer::Json(200, "{}"));
  auto ingress = Run({"add", "config-ingress", "cfg", "-p", "p1", "-s", "dev", "--component", "web", "--host", "h"});
  EXPECT_EQ(ingress.exitCode, 0) << ingress.out;
  // Index 1 is the request after the read. Its raw body is compared, which here includes the
  // newline at its end.
  EXPECT_EQ(platform.Requests()[1].body, R"({"components":[)" + api +
                                             R"(,{"ingresses":[{"host":"h"}],"name":"web"}],"top":)" + kNumbers +
                                             "}\n");
}

TEST_F(ReadModifyWrite, ConfigDataFilesAreReadBoundedAndAsRegularFiles) {
  const std::string large = home.Path() + "/large";
  {
    // Creates the file empty, since resize_file needs an existing one; the end of the block closes
    // the stream before the size changes.
    std::ofstream out(large);
  }
  // 64 shifted by 20 is 67108864 bytes, and the added one puts the file a single byte above that.
  // The cast keeps the shift in a 64-bit type.
  std::filesystem::resize_file(large, (std::uintmax_t(64) << 20) + 1);
  // /dev/zero never reaches an end, so a read without a bound would not return; the second path is
  // a regular file but too large; the third is a folder.
  for (const std::string& path : {std::string("/dev/zero"), large, home.Path()}) {
    auto result = Run({"add", "config-data", "cfg", "-p", "p1", "-s", "dev", "--file", path});
    EXPECT_EQ(result.exitCode, 1) << path << result.out;
    EXPECT_THAT(result.out, testing::StartsWith("  ERROR   Please provide a valid file: ")) << path;
  }
  // The file is judged before the stored config is read, so not even a GET goes out.
  EXPECT_THAT(platform.Requests(), IsEmpty());
}

}  // namespace
