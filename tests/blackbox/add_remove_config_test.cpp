// "add/remove config-data" and "add/remove config-identity" against the fake platform: the read
// and the write on the wire, the entries that survive byte for byte, and the failures.

#include <fstream>

#include "add_remove_fixture.hpp"

namespace {

using addremove::AddRemove;
using support::Answer;
using testing::ElementsAre;
using testing::IsEmpty;

// Checks two ways of changing a configuration. The data commands send just the entries concerned
// in a PATCH, and adding falls back to a PUT when the PATCH finds nothing to change; the identity
// commands read the whole list, edit it and put it back. Expected bodies are exact strings, so key
// order, entry order, base64 values and unknown keys are all part of what is held fixed. Input
// that can be judged locally has to be refused before the first request, and a failed read must
// not be followed by a write.
const std::string kCfg = "/v1/pipeline/projects/p1/stages/dev/configs/cfg";
const std::string kEnvelope400 = R"({"messages":[{"type":"error","message":"bad"}]})";

using ConfigData = AddRemove;

// The PATCH is tried first. A 404 means there is no config data yet, so the same entries go again
// by PUT and the line says "added" instead of "updated". Another failure, here 400, ends the run
// with exit code 1 and no PUT.
TEST_F(ConfigData, AddSendsEntriesInOrderAndFallsBackToPutOn404) {
  std::string file = home.Path() + "/app.yaml";
  // The explicit length 5 keeps the zero byte; built from the pointer alone, the string would end
  // after "a". The temporary stream closes at the end of the statement, so the content is on disk
  // before the program runs.
  std::ofstream(file, std::ios::binary) << std::string("a\0b,c", 5);
  struct Case {
    int patchStatus;
    std::vector<std::string> writes;
    int exit;
    std::string out;
  } cases[] = {
      {204, {"PATCH " + kCfg + "/data"}, 0, " SUCCESS  Config-Data for config 'cfg (p1/dev)' has been updated\n"},
      {404, {"PATCH " + kCfg + "/data", "PUT " + kCfg + "/data"}, 0,
       " SUCCESS  Config-Data for config 'cfg (p1/dev)' has been added\n"},
      {400, {"PATCH " + kCfg + "/data"}, 1, "  ERROR   Failed to add config-data: bad\n"},
  };
  for (const Case& c : cases) {
    platform.Reset();
    // The 400 needs a body, as its message "bad" has to appear in the output; 204 and 404 are told
    // apart by status alone.
    platform.Script("PATCH", kCfg + "/data",
                    c.patchStatus == 400 ? Answer::Json(400, kEnvelope400) : Answer{c.patchStatus, {}, "", {}, ""});
    platform.Script("PUT", kCfg + "/data", Answer{204, {}, "", {}, ""});
    // An entry is split at its first "=", so "A=b=c" gives key A with value "b=c", and "B=" gives
    // an empty value. The comma in "C=1,2" does not split it. The second A does not replace the
    // first but stays as an entry of its own, and the file comes last although its flag stands
    // before that A.
    auto result = Run({"add", "config-data", "cfg", "-p", "p1", "-s", "dev", "--env", "A=b=c", "--env", "B=", "--env",
                       "C=1,2", "--file", file, "--env", "A=x"});
    EXPECT_EQ(result.exitCode, c.exit) << c.out << result.out;
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(Writes(), c.writes);
    // Runs over both requests in the fallback case, so the PUT must repeat the PATCH body byte for
    // byte. The file's five bytes, zero byte included, become "YQBiLGM=", and the body ends with a
    // line break.
    for (const auto& r : platform.Requests()) {
      EXPECT_EQ(r.body, R"([{"key":"A","value":"Yj1j"},{"key":"B","value":""},{"key":"C","value":"MSwy"},)"
                        R"({"key":"A","value":"eA=="},{"key":"app.yaml","value":"YQBiLGM="}])"
                        "\n");
    }
  }
}

// A file's name is its key as the user's system spells it, the same bytes from every system.
TEST_F(ConfigData, AddKeysAFileNamedBeyondAsciiByItsName) {
  std::vector<std::string> args{"add", "config-data", "cfg", "-p", "p1", "-s", "dev"};
  for (const std::string name : {"clé.txt", "日本.txt"}) {
    // Each file holds its own name as content, so the expected values below are the base64 of the
    // UTF-8 names: "clé.txt" is 8 bytes, as "é" takes two, and gives "Y2zDqS50eHQ=".
    std::ofstream(home / name, std::ios::binary) << name;
    args.insert(args.end(), {"--file", support::ProgramPath(home / name)});
  }
  platform.Script("PATCH", kCfg + "/data", Answer{204, {}, "", {}, ""});
  auto result = Run(args);
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(WrittenBody(), R"([{"key":"clé.txt","value":"Y2zDqS50eHQ="},{"key":"日本.txt","value":"5pel5pysLnR4dA=="}])");
}

// A missing "=" and an empty key are both malformed and give exit code 1, even when a valid entry
// comes before them. Giving neither --env nor --file also prints an error but exits with 0.
TEST_F(ConfigData, AddRefusesBadInputBeforeAnyRequest) {
  struct Case {
    std::vector<std::string> flags;
    int exit;
    std::string out;
  } cases[] = {
      {{"--env", "A=1", "--env", "=x"}, 1,
       "  ERROR   Please provide a valid environment variable: invalid env format. Expected: <key>=<value>\n"},
      {{"--env", "A"}, 1,
       "  ERROR   Please provide a valid environment variable: invalid env format. Expected: <key>=<value>\n"},
      {{}, 0, "  ERROR   Please provide at least one environment variable or file\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"add", "config-data", "cfg", "-p", "p1", "-s", "dev"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, c.exit) << c.out;
    EXPECT_EQ(result.out, c.out);
  }
  // A file that cannot be read is found out before the PATCH. Only the fixed start of the line is
  // compared, not the reason after it.
  auto missing = Run({"add", "config-data", "cfg", "-p", "p1", "-s", "dev", "--file", home.Path() + "/none"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_THAT(missing.out, testing::StartsWith("  ERROR   Please provide a valid file: "));
  // The log was not reset in this test, so this holds for the loop and the missing file alike.
  EXPECT_THAT(platform.Requests(), IsEmpty());
}

// The keys are checked against a read first, and unknown ones are dropped with a warning. The
// warnings come in the reverse of the given order, Y before X, while the removed keys keep theirs:
// "B,A" is sent and printed as B, A. Unlike --env, --key splits at commas. When no known key is
// left, no PATCH is sent and the exit code is still 0.
TEST_F(ConfigData, RemoveSendsOnlyKnownKeys) {
  struct Case {
    std::vector<std::string> keys;
    std::optional<std::string> body;
    std::string out;
  } cases[] = {
      {{"--key", "A", "--key", "Z"}, R"([{"key":"A"}])",
       " WARNING  Config-Data 'Z' from config 'cfg (p1/dev)' does not exist and will be ignored\n"
       " SUCCESS  Config-Data 'A' from config 'cfg (p1/dev)' has been removed\n"},
      {{"--key", "B,A"}, R"([{"key":"B"},{"key":"A"}])",
       " SUCCESS  Config-Data 'B, A' from config 'cfg (p1/dev)' has been removed\n"},
      {{"--key", "X", "--key", "Y"}, std::nullopt,
       " WARNING  Config-Data 'Y' from config 'cfg (p1/dev)' does not exist and will be ignored\n"
       " WARNING  Config-Data 'X' from config 'cfg (p1/dev)' does not exist and will be ignored\n"
       " WARNING  No Config-Data to remove\n"},
  };
  for (const Case& c : cases) {
    platform.Reset();
    // The unknown "x" on B must not reach the PATCH, whose entries hold a key and nothing else; an
    // entry without a value is how a removal is sent.
    platform.Script("GET", kCfg + "/data", Answer::Json(200, R"([{"key":"A"},{"key":"B","x":1}])"));
    platform.Script("PATCH", kCfg + "/data", Answer{204, {}, "", {}, ""});
    std::vector<std::string> args{"remove", "config-data", "cfg", "-p", "p1", "-s", "dev"};
    args.insert(args.end(), c.keys.begin(), c.keys.end());
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, 0) << c.out;
    EXPECT_EQ(result.out, c.out);
    // The first request is the read, which asks for the keys without their values. The script
    // above names the path without this query and still answers it.
    EXPECT_EQ(platform.Requests().front().target, kCfg + "/data?values=false");
    if (c.body) {
      EXPECT_EQ(WrittenBody(), *c.body);
    } else {
      EXPECT_THAT(Writes(), IsEmpty());
    }
  }
}

// An empty 500 has no envelope to quote, so the message falls back to the status line. The keys
// are unknown after such a read, and no removal may be attempted on a guess.
TEST_F(ConfigData, RemoveWritesNothingAfterAFailedRead) {
  platform.Script("GET", kCfg + "/data", Answer{500, {}, "", {}, ""});
  auto result = Run({"remove", "config-data", "cfg", "-p", "p1", "-s", "dev", "--key", "A"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "  ERROR   Failed to get config-data: 500 Internal Server Error\n");
  EXPECT_THAT(Writes(), IsEmpty());
}

using ConfigIdentity = AddRemove;

// Unknown keys on the entry and in its parts; the entries not replaced must come back as read.
const std::string kA1 = R"({"aws":{"role-arn":"r","sts-regional-endpoints":true,"x":{"n":3}},"identity":"a","x":1})";
// A second entry for identity "a", different from kA1, so the tests can show which of two entries
// with one name is affected.
const std::string kA2 = R"({"gcp":{"service-account":"g"},"identity":"a"})";
const std::string kB = R"({"azure":{"client-id":"c","y":[]},"identity":"b","z":1.5})";
// The entry the add command builds from its flags. None of the old entry's clouds or unknown keys
// are in it, since a replacement is whole and not a merge.
const std::string kNewA = R"({"azure":{"client-id":"X"},"identity":"a"})";
const std::string kNewC = R"({"azure":{"client-id":"X"},"identity":"c"})";

// An identity not in the list is appended, otherwise one entry is replaced in its place. In the
// list kA1, kB, kA2 the last "a" is at index 2 and is replaced there, leaving kA1 as it was. In
// kA1, kA1 the last is equal to the one at index 0, so index 0 is the one that changes.
TEST_F(ConfigIdentity, AddReplacesOrAppends) {
  struct Case {
    std::string list;
    std::string identity;
    std::string body;
    std::string how;
  } cases[] = {
      {"[" + kA1 + "," + kB + "]", "c", "[" + kA1 + "," + kB + "," + kNewC + "]", "added"},
      {"[" + kA1 + "," + kB + "]", "a", "[" + kNewA + "," + kB + "]", "updated"},
      // The last entry of the name is replaced; one equal to an earlier entry stands for it.
      {"[" + kA1 + "," + kB + "," + kA2 + "]", "a", "[" + kA1 + "," + kB + "," + kNewA + "]", "updated"},
      {"[" + kA1 + "," + kA1 + "]", "a", "[" + kNewA + "," + kA1 + "]", "updated"},
      {"[]", "a", "[" + kNewA + "]", "added"},
  };
  for (const Case& c : cases) {
    platform.Reset();
    platform.Script("GET", kCfg + "/identities", Answer::Json(200, c.list));
    platform.Script("PUT", kCfg + "/identities", Answer{204, {}, "", {}, ""});
    // The second positional argument, "extra", is accepted and has no effect on the path or the
    // output.
    auto result = Run({"add", "config-identity", "cfg", "extra", "-p", "p1", "-s", "dev", "--identity", c.identity,
                       "--azure-client-id", "X"});
    EXPECT_EQ(result.exitCode, 0) << c.body << result.out;
    EXPECT_EQ(result.out, " SUCCESS  Config-Identity '" + c.identity + "' for config 'cfg (p1/dev)' has been " + c.how +
                              "\n");
    EXPECT_EQ(WrittenBody(), c.body);
  }
}

// An identity without a cloud is refused with an error line and exit code 0 before the list is
// read. With all three flags the parts share one entry, its keys in alphabetical order whatever
// the order of the flags.
TEST_F(ConfigIdentity, AddWithEveryCloudAndWithNone) {
  platform.Script("GET", kCfg + "/identities", Answer::Json(200, "[]"));
  platform.Script("PUT", kCfg + "/identities", Answer{204, {}, "", {}, ""});
  auto none = Run({"add", "config-identity", "cfg", "-p", "p1", "-s", "dev", "--identity", "a"});
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_EQ(none.out,
            "  ERROR   Please provide at least one of the following flags: --aws-role-arn, --azure-client-id or "
            "--gcp-service-account\n");
  // Has to stand before the second run, which adds its own requests to the same log.
  EXPECT_THAT(platform.Requests(), IsEmpty());
  auto all = Run({"add", "config-identity", "cfg", "-p", "p1", "-s", "dev", "--identity", "a", "--aws-role-arn", "r",
                  "--azure-client-id", "z", "--gcp-service-account", "g"});
  EXPECT_EQ(all.exitCode, 0);
  EXPECT_EQ(WrittenBody(),
            R"([{"aws":{"role-arn":"r"},"azure":{"client-id":"z"},"gcp":{"service-account":"g"},"identity":"a"}])");
}

// Takes out every entry of the name, where adding replaces just one: removing "a" drops both kA1
// and kA2 and leaves kB. An unknown identity prints an error but exits with 0 and writes nothing.
TEST_F(ConfigIdentity, Remove) {
  struct Case {
    std::string identity;
    std::optional<std::string> body;
    std::string out;
  } cases[] = {
      {"a", "[" + kB + "]", " SUCCESS  Config-Identity 'a' for config 'cfg (p1/dev)' has been removed\n"},
      {"b", "[" + kA1 + "," + kA2 + "]", " SUCCESS  Config-Identity 'b' for config 'cfg (p1/dev)' has been removed\n"},
      {"q", std::nullopt, "  ERROR   Config-Identity 'q' does not exist in config 'cfg (p1/dev)'\n"},
  };
  for (const Case& c : cases) {
    platform.Reset();
    platform.Script("GET", kCfg + "/identities", Answer::Json(200, "[" + kA1 + "," + kB + "," + kA2 + "]"));
    platform.Script("PUT", kCfg + "/identities", Answer{204, {}, "", {}, ""});
    auto result = Run({"remove", "config-identity", "cfg", "-p", "p1", "-s", "dev", "--identity", c.identity});
    EXPECT_EQ(result.exitCode, 0) << c.out;
    EXPECT_EQ(result.out, c.out);
    if (c.body) {
      EXPECT_EQ(WrittenBody(), *c.body);
    } else {
      EXPECT_THAT(Writes(), IsEmpty());
    }
  }
  // Removing the only entry sends an empty list by PUT; there is no separate request for deleting
  // the list.
  platform.Reset();
  platform.Script("GET", kCfg + "/identities", Answer::Json(200, "[" + kB + "]"));
  platform.Script("PUT", kCfg + "/identities", Answer{204, {}, "", {}, ""});
  EXPECT_EQ(Run({"remove", "config-identity", "cfg", "-p", "p1", "-s", "dev", "--identity", "b"}).exitCode, 0);
  EXPECT_EQ(WrittenBody(), "[]");
}

// Writing after a failed read would replace the stored list with one that holds just the new
// entry. Both verbs stop with exit code 1, each with its own wording, and quote the envelope or
// else the status line.
TEST_F(ConfigIdentity, FailedReadWritesNothing) {
  const std::vector<std::string> add{"add", "config-identity", "cfg", "-p", "p1", "-s", "dev", "--identity", "a",
                                     "--gcp-service-account", "g"};
  const std::vector<std::string> remove{"remove", "config-identity", "cfg", "-p", "p1", "-s", "dev", "--identity", "a"};
  struct Case {
    std::vector<std::string> args;
    Answer read;
    std::string out;
  } cases[] = {
      {add, Answer::Json(500, R"({"messages":[{"type":"error","message":"boom"}]})"),
       "  ERROR   Failed to get current workload-identities: boom\n"},
      // Without the envelope too: never a write over a list that was not read.
      {add, Answer{502, {}, "", {}, ""}, "  ERROR   Failed to get current workload-identities: 502 Bad Gateway\n"},
      {remove, Answer::Json(500, R"({"messages":[{"type":"error","message":"boom"}]})"),
       "  ERROR   Failed to get workload-identity: boom\n"},
  };
  for (const Case& c : cases) {
    platform.Reset();
    platform.Script("GET", kCfg + "/identities", c.read);
    auto result = Run(c.args);
    EXPECT_EQ(result.exitCode, 1) << c.out;
    EXPECT_EQ(result.out, c.out);
    EXPECT_THAT(Writes(), IsEmpty());
  }
}

TEST_F(ConfigIdentity, ParserRefusalsAndEscaping) {
  // The first line has no config name, the second has two, and both lack --identity as well; the
  // third has its cloud flag but no --identity.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"remove", "config-identity", "-p", "p1", "-s", "dev"},
        {"remove", "config-identity", "a", "b", "-p", "p1", "-s", "dev"},
        {"add", "config-identity", "cfg", "-p", "p1", "-s", "dev", "--gcp-service-account", "g"}}) {
    EXPECT_EQ(Run(args).exitCode, 1) << args[0];
  }
  EXPECT_THAT(platform.Requests(), IsEmpty());
  // The GET has no script and the result is not looked at, as the target on the wire is all that
  // counts. The slash in the name must be sent as %2F, or "a/b" would become two path segments.
  Run({"remove", "config-identity", "a/b", "-p", "p1", "-s", "dev", "--identity", "x"});
  // The list is compared whole, so this is also the one request of the test: no PUT follows.
  EXPECT_THAT(Targets(), ElementsAre("GET /v1/pipeline/projects/p1/stages/dev/configs/a%2Fb/identities"));
}

}  // namespace
