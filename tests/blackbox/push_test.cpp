// "vandrel push build" and "vandrel push release" against the fake platform: the bodies, the
// refusals, the success texts, and the waits decided at their first check, whose spinner lines
// go to standard error only.

#include "change_fixture.hpp"

namespace {

using blackbox::ChangeCommands;
using nlohmann::json;
using testing::HasSubstr;
using testing::Not;

// Written without the "/v1" prefix, because Reply() takes paths in that form; Calls() reports them
// with the prefix, so the expectations below put "/v1" in front again.
const std::string kStage = "/pipeline/projects/p1/stages/dev";
// The commit has sixteen characters so that the shortening shows: the success text prints its
// first eleven, 0123456789a. The build_ts comes back there as "Thu May 01 10:00:00 2025 (UTC)".
const std::string kRelease =
    R"({"name":"r7","build":{"name":"b1","commit":"0123456789abcdef","build_ts":"2025-05-01T10:00:00Z"}})";

// Deployed() does not script the release POST, so a test that waits has to add that answer itself;
// Posts() then tells the pushes apart from the reads of a wait.
class Push : public ChangeCommands {
 protected:
  // A stage whose current release r7 of build b1 runs everywhere: the release wait ends at once.
  void Deployed(const std::string& stageStatus = "running", const std::string& componentStatus = "deployed") {
    data.Stage("p1", "dev", {{"name", "dev"}, {"status", stageStatus}, {"type", "dev"}});
    // The release and build names equal those in kRelease, so the release that the POST answers
    // with is already the current one at the first look.
    Reply("GET", kStage + "/current-release", 200, R"({"name":"r7","build":{"name":"b1"}})");
    // The image tag 1.4.2 returns in the instance builds below (api_1.4.2, web_1.4.2). Change one
    // and the other has to follow, or the instances no longer match the manifest.
    Reply("GET", "/pipeline/projects/p1/builds/b1/manifest", 200,
          R"({"components":[{"name":"api","docker":{"image":"registry:5000/team/api:1.4.2"}}]})");
    // componentStatus goes to api alone while web stays deployed, so a failing run has exactly one
    // name to report: "failed components: api".
    data.Components("p1", "dev", json::array({{{"name", "api"}, {"status", componentStatus}}, {{"name", "web"}, {"status", "deployed"}}}));
    // These per-component answers stay "deployed" whatever the arguments are; a failed case
    // differs from a good one through the list above.
    for (const char* component : {"api", "web"}) {
      data.ComponentStatus("p1", "dev", component,
                           {{"name", component},
                            {"status", "deployed"},
                            {"instances", json::array({{{"build", std::string(component) + "_1.4.2"}, {"status", "running"}}})},
                            {"ingresses", json::array({{{"ready", true}}})}});
    }
  }
  // Filters the recorded calls in their order, so that a test can count pushes although reads of
  // builds or stages lie between them.
  std::vector<std::string> Posts() const {
    std::vector<std::string> posts;
    for (const std::string& call : Calls()) {
      // rfind with position 0 can match at the start and nowhere else, which makes it a prefix
      // test: a POST later in the text does not count.
      if (call.rfind("POST", 0) == 0) posts.push_back(call);
    }
    return posts;
  }
};

TEST_F(Push, BuildBodiesAndRefusals) {
  Reply("POST", "/pipeline/projects/p1/builds", blackbox::NoContent());
  // status defaults to 0, so the two refused --commit values are expected to end with 0 in spite
  // of their ERROR text: 9F3A1C2 has capitals, and 9f3a1c has six characters where seven are the
  // least. The last entry, --branch together with --commit, ends with 1.
  struct Case {
    std::vector<std::string> flags;
    std::string body;  // empty: nothing sent
    std::string out;
    int status = 0;
  } cases[] = {
      {{}, R"({"force_build":false})",
       " SUCCESS  Build pushed and will be processed in the background, might take a few minutes!\n"},
      {{"--branch", "x", "--force"}, R"({"branch":"x","force_build":true})",
       " SUCCESS  Build pushed and will be processed in the background, might take a few minutes!\n"},
      {{"--commit", "9f3a1c2"}, R"({"commit":"9f3a1c2","force_build":false})",
       " SUCCESS  Build pushed and will be processed in the background, might take a few minutes!\n"},
      {{"--commit", "9F3A1C2"}, "", "  ERROR   --commit must be 7-40 lowercase hex chars\n"},
      {{"--commit", "9f3a1c"}, "", "  ERROR   --commit must be 7-40 lowercase hex chars\n"},
      {{"--branch", "a", "--commit", "b"}, "", "", 1},
  };
  for (const Case& c : cases) {
    // Starts the record of calls afresh, so that Calls() can be compared as a whole below; the
    // POST answer is scripted again after it.
    platform.Reset();
    Reply("POST", "/pipeline/projects/p1/builds", blackbox::NoContent());
    std::vector<std::string> args = {"push", "build", "-p", "p1"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, c.status) << c.body << result.err;
    // The entry with status 1 leaves its out empty because stdout is not compared there, not
    // because nothing may be printed.
    if (c.status == 0) {
      EXPECT_EQ(result.out, c.out);
    }
    // A recorded call is method, target and body joined by spaces, so the first case expects the
    // target followed by {"force_build":false}. An empty body in the table stands for no call at
    // all.
    EXPECT_EQ(Calls(), c.body.empty() ? std::vector<std::string>{}
                                      : std::vector<std::string>{"POST /v1/pipeline/projects/p1/builds " + c.body});
  }

  // A refusal by the platform, unlike a malformed --commit, ends with 1, and the message of the
  // error envelope follows the command's own prefix.
  platform.Reset();
  Reply("POST", "/pipeline/projects/p1/builds", blackbox::ErrorEnvelope(400, "no manifest"));
  auto rejected = Run({"push", "build", "-p", "p1"});
  EXPECT_EQ(rejected.exitCode, 1);
  EXPECT_EQ(rejected.out, "  ERROR   Failed to push build: no manifest\n");
}

TEST_F(Push, ReleaseRefusalsSendNothing) {
  // The first two entries are refused by the command itself, with a text on stdout and exit code
  // 0. The third lacks the stage and ends with 1, and its stdout is not compared.
  struct Case {
    std::vector<std::string> flags;
    std::string out;
    int status;
  } cases[] = {
      {{"-s", "dev"}, "  ERROR   Please provide either a build or a config (or both)\n", 0},
      {{"-s", "dev", "-c", "c1", "--when-ready"}, "  ERROR   --when-ready requires a build (--build)\n", 0},
      {{"-b", "b1"}, "", 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"push", "release", "-p", "p1"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, c.status) << c.out << result.err;
    if (c.status == 0) {
      EXPECT_EQ(result.out, c.out);
    }
  }
  // One check after the loop is enough: nothing resets the platform between the runs, so a request
  // from any of the three would still be on record.
  EXPECT_TRUE(Calls().empty());
}

TEST_F(Push, ReleaseWithoutWaiting) {
  Reply("POST", kStage + "/releases", 200, kRelease);
  auto result = Run({"push", "release", "-p", "p1", "-s", "dev", "-b", "b1"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Compared whole, so the closing line about the background is part of the contract for a push
  // without --wait.
  EXPECT_EQ(result.out,
            " INFO  Deploying with build: 'b1' to: p1/dev...\n"
            " SUCCESS  Release pushed:\n"
            "           dev <- b1 ( commit: 0123456789a / built: Thu May 01 10:00:00 2025 (UTC) )\n"
            "           Deployment is executed in the background, might take a few minutes.\n");
  // The body names the build and has no config key, since -c was not given; dry-run=false travels
  // in the query.
  EXPECT_EQ(Calls(), std::vector<std::string>{"POST /v1" + kStage + R"(/releases?dry-run=false {"build":"b1"})"});

  // With -o json the INFO line still comes first, and the record replaces the success text.
  auto both = Run({"push", "release", "-p", "p1", "-s", "dev", "-b", "b1", "-c", "c1", "-o", "json"});
  EXPECT_EQ(both.exitCode, 0) << both.err;
  // dump() writes compact JSON with sorted keys, so the expected line has "build" before "name"
  // although kRelease is written the other way round.
  EXPECT_EQ(both.out, " INFO  Deploying with build: 'b1' with config: 'c1' to: p1/dev...\n" +
                          json::parse(kRelease).dump() + "\n");
  auto config = Run({"push", "release", "-p", "p1", "-s", "dev", "-c", "c1"});
  EXPECT_THAT(config.out, HasSubstr(" INFO  Deploying with config: 'c1' to: p1/dev...\n"));
  // The calls of all three runs are on record by now, so the config push is the last one.
  EXPECT_EQ(Calls().back(), "POST /v1" + kStage + R"(/releases?dry-run=false {"config":"c1"})");
}

TEST_F(Push, WhenReadyDecidedAtTheFirstCheck) {
  Reply("POST", kStage + "/releases", 200, kRelease);
  // pushed says whether the POST may follow the build check. The status is "Succeeded" with a
  // capital in the first entry and must still count as success; a failed build and a failed read
  // both end with 1 and no release.
  struct Case {
    support::Answer build;
    int status;
    std::string out;  // a part of it
    std::string err;  // the spinner's final line
    bool pushed;
  } cases[] = {
      {support::Answer::Json(200, R"({"name":"b1","status":"Succeeded"})"), 0, " SUCCESS  Release pushed:\n",
       " SUCCESS  Build 'b1' succeeded\n", true},
      {support::Answer::Json(200, R"({"name":"b1","status":"failed"})"), 1,
       "  ERROR   Build 'b1' ended with status 'failed'; release not pushed\n", "  ERROR   Build 'b1' did not succeed\n",
       false},
      {blackbox::ErrorEnvelope(500, "db down"), 1, "  ERROR   failed to get build: ",
       "  ERROR   Failed while waiting for build 'b1'\n", false},
  };
  // The platform is not reset here: the release POST scripted above serves every round, and the
  // build answer is scripted anew in each.
  for (const Case& c : cases) {
    Reply("GET", "/pipeline/projects/p1/builds/b1", c.build);
    std::size_t before = Posts().size();
    auto result = Run({"push", "release", "-p", "p1", "-s", "dev", "-b", "b1", "--when-ready"});
    EXPECT_EQ(result.exitCode, c.status) << c.out << result.err;
    EXPECT_THAT(result.out, HasSubstr(c.out));
    // Matters for the failed build, where stdout has its own wording, "ended with status
    // 'failed'", and the spinner's wording must not appear beside it.
    EXPECT_THAT(result.out, Not(HasSubstr("Build 'b1' did not succeed"))) << "spinner lines stay on stderr";
    EXPECT_THAT(result.err, HasSubstr(c.err));
    // Compares the growth, not the total, since earlier rounds stay on record: the count goes from
    // 0 to 1 in the first round and remains 1 in the other two.
    EXPECT_EQ(Posts().size() - before, c.pushed ? 1u : 0u) << c.out;
  }
}

TEST_F(Push, WaitDecidedAtTheFirstCheck) {
  Reply("POST", kStage + "/releases", 200, kRelease);
  // In the second entry the release was pushed but a component failed, so the exit code is 1 and
  // stdout names the command that shows its logs. A suspended stage ends with 0 and a warning, as
  // the release itself is active.
  struct Case {
    std::string stageStatus;
    std::string componentStatus;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"running", "deployed", 0,
       " INFO  Deploying with build: 'b1' to: p1/dev...\n"
       " SUCCESS  Release pushed:\n"
       "           dev <- b1 ( commit: 0123456789a / built: Thu May 01 10:00:00 2025 (UTC) )\n",
       " SUCCESS  Release 'b1 -> dev' deployed on stage 'dev'\n"},
      {"running", "failed", 1,
       " INFO  Deploying with build: 'b1' to: p1/dev...\n"
       "  ERROR   Release 'b1 -> dev' was pushed but is not deployed: failed components: api, see `vandrel logs "
       "component api -p p1 -s dev`\n",
       "  ERROR   Release 'b1 -> dev' did not deploy\n"},
      {"suspended", "deployed", 0,
       " INFO  Deploying with build: 'b1' to: p1/dev...\n"
       " SUCCESS  Release pushed:\n"
       "           dev <- b1 ( commit: 0123456789a / built: Thu May 01 10:00:00 2025 (UTC) )\n",
       " WARNING  Release 'b1 -> dev' is active but stage 'dev' is suspended, resume it to run the components: "
       "`vandrel resume stage dev -p p1`\n"},
  };
  for (const Case& c : cases) {
    // Scripts the state again for this round before the run, so the wait finds its final answer at
    // the first check and the test does not have to sit through polling.
    Deployed(c.stageStatus, c.componentStatus);
    auto result = Run({"push", "release", "-p", "p1", "-s", "dev", "-b", "b1", "--wait"});
    EXPECT_EQ(result.exitCode, c.status) << c.err << result.err;
    // Whole comparison: after a wait the line "Deployment is executed in the background" must be
    // missing, unlike in a push without --wait.
    EXPECT_EQ(result.out, c.out);
    EXPECT_THAT(result.err, HasSubstr(c.err));
  }
}

TEST_F(Push, AnEmptyReleaseAnswerIsNoRecordAndNothingToWaitFor) {
  // A 200 with an empty body: there is no commit or build time to show, so the release line ends
  // right after "dev <- b1".
  Reply("POST", kStage + "/releases", support::Answer{200, {}, "", {}, ""});
  auto plain = Run({"push", "release", "-p", "p1", "-s", "dev", "-b", "b1"});
  EXPECT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_THAT(plain.out, HasSubstr(" SUCCESS  Release pushed:\n           dev <- b1\n"));
  // The wait needs the name of the release, which this answer lacks. The run fails with 1 although
  // the POST was accepted, and the text says that the push took place.
  auto waiting = Run({"push", "release", "-p", "p1", "-s", "dev", "-b", "b1", "--wait"});
  EXPECT_EQ(waiting.exitCode, 1);
  EXPECT_THAT(waiting.out, HasSubstr("  ERROR   Release was pushed but the platform did not name it"));
  // One POST from each run makes two; a wait would have added reads to that number.
  EXPECT_EQ(Calls().size(), 2u) << "no wait";
}

}  // namespace
