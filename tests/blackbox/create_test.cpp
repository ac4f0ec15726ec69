// The create commands against the fake platform: the requests in order with their bodies, the
// existence checks before a project or stage, the outpost check, the success lines and what
// follows them, raw output and the failures.

#include "change_fixture.hpp"

namespace {

using blackbox::ChangeCommands;
using testing::HasSubstr;
using testing::Not;

using CreateCommands = ChangeCommands;

// Replies are scripted without the "/v1" prefix, while the recorded calls show it. A call sent
// without a body is recorded as method and path alone.
TEST_F(CreateCommands, AccessKeyShowsTheSecretOnce) {
  Reply("POST", "/users/_/access-keys", 201,
        R"({"key":"k1","secret":"s3cr3t","active":true,"created":"2026-01-01T00:00:00Z"})");
  auto table = Run({"create", "access-key"});
  EXPECT_EQ(table.exitCode, 0) << table.err;
  // The whole text is compared, so the creation time must not appear in the table, and
  // "active":true has to show as "yes" under "enabled".
  EXPECT_EQ(table.out,
            " SUCCESS  Access-Key created:\n"
            "┌────────────────────────┐\n"
            "| key | secret | enabled |\n"
            "| ────────────────────── |\n"
            "| k1  | s3cr3t | yes     |\n"
            "└────────────────────────┘\n"
            " INFO  This is the only time you will be able to see the secret revealed, so you should copy and store "
            "it at some place safe.\n");
  EXPECT_EQ(Calls(), std::vector<std::string>{"POST /v1/users/_/access-keys"});

  // The plural name is accepted as well. Raw output sorts the keys, so "active" comes first
  // although the reply began with "key", and neither the success line nor the note about copying
  // the secret is printed.
  auto raw = Run({"create", "access-keys", "-o", "json"});
  EXPECT_EQ(raw.exitCode, 0) << raw.err;
  EXPECT_EQ(raw.out, R"({"active":true,"created":"2026-01-01T00:00:00Z","key":"k1","secret":"s3cr3t"})"
                     "\n");
}

TEST_F(CreateCommands, BackupPatAndSsh) {
  // The path is what the fake answers and the call is what it must have recorded, with the prefix
  // and the JSON body, if there is one. The backup reply holds no name and the token reply has no
  // content, so those success lines must be built from the arguments. The private key "P" in the
  // SSH reply must not reach the table.
  struct Case {
    std::vector<std::string> args;
    std::string method, path;
    support::Answer answer;
    std::string call;
    std::string out;
  } cases[] = {
      {{"create", "backup", "-p", "p1", "-s", "st", "--display-name", "Restore Point"},
       "POST",
       "/pipeline/projects/p1/stages/st/backups",
       support::Answer::Json(200, R"({"messages":[]})"),
       R"(POST /v1/pipeline/projects/p1/stages/st/backups {"display_name":"Restore Point"})",
       " SUCCESS  Backup 'Restore Point' on stage 'st' (p1) has been created\n"},
      {{"create", "pat", "-p", "p1", "--name", "n", "--token", "t0k3n"},
       "PUT",
       "/pipeline/projects/p1/keys/pat",
       blackbox::NoContent(),
       R"(PUT /v1/pipeline/projects/p1/keys/pat {"name":"n","token":"t0k3n"})",
       " SUCCESS  Personal access token 'n' stored for project 'p1'\n"},
      {{"create", "ssh-key", "-p", "p1"},
       "POST",
       "/pipeline/projects/p1/keys/ssh",
       support::Answer::Json(201, R"({"public-key":"ssh-ed25519 AAA","fingerprint":"SHA256:x","private-key":"P"})"),
       "POST /v1/pipeline/projects/p1/keys/ssh",
       " SUCCESS  SSH key pair generated for project 'p1':\n"
       "┌───────────────────────────────┐\n"
       "| public-key      | fingerprint |\n"
       "| ───────────────────────────── |\n"
       "| ssh-ed25519 AAA | SHA256:x    |\n"
       "└───────────────────────────────┘\n"},
  };  // namespace
  for (const Case& c : cases) {
    Reply(c.method, c.path, c.answer);
    // Requests of earlier cases stay recorded, so each case is judged by what it adds.
    size_t before = platform.Requests().size();
    auto result = Run(c.args);
    EXPECT_EQ(result.exitCode, 0) << c.call << result.err;
    EXPECT_EQ(result.out, c.out) << c.call;
    auto calls = Calls();
    // One new request means that these commands create without looking first, unlike project and
    // stage. The assertion also stops the test before back() could be called on an empty list.
    ASSERT_EQ(calls.size(), before + 1) << c.call;
    EXPECT_EQ(calls.back(), c.call);
  }
}

// The platform's own message, "quota", follows a prefix that differs by command, and the error
// goes to standard output with status 1.
TEST_F(CreateCommands, FailedCreationsEndWithStatusOne) {
  struct Case {
    std::vector<std::string> args;
    std::string method, path;
    std::string out;
  } cases[] = {
      {{"create", "backup", "-p", "p1", "-s", "st", "--display-name", "R"},
       "POST",
       "/pipeline/projects/p1/stages/st/backups",
       "  ERROR   Failed to create backup: quota\n"},
      {{"create", "pat", "-p", "p1", "--name", "n", "--token", "t"},
       "PUT",
       "/pipeline/projects/p1/keys/pat",
       "  ERROR   Failed to store personal access token: quota\n"},
      {{"create", "access-key"}, "POST", "/users/_/access-keys", "  ERROR   Failed to create access-key: quota\n"},
  };
  for (const Case& c : cases) {
    Reply(c.method, c.path, blackbox::ErrorEnvelope(400, "quota"));
    auto result = Run(c.args);
    EXPECT_EQ(result.exitCode, 1) << c.out;
    EXPECT_EQ(result.out, c.out);
  }
}

// The command looks the name up first and sends the PUT on a 404 alone, with or without a body. A
// project that exists prints an error line yet ends with status 0, while a failed lookup ends with
// 1. Without a message in the body, the error shows the status code and its reason, as in "500
// Internal Server Error".
TEST_F(CreateCommands, ProjectIsCreatedOnlyWhenTheCheckFindsNothing) {
  const std::string path = "/pipeline/projects/p2";
  struct Case {
    const char* name;
    support::Answer check;
    int exitCode;
    std::string out;
    bool put;
  } cases[] = {
      {"exists", support::Answer::Json(200, R"({"name":"p2","repo_url":"u","status":"active"})"), 0,
       "  ERROR   Project 'p2' already exists\n", false},
      {"not found", blackbox::ErrorEnvelope(404, "no such project"), 0, " SUCCESS  Project 'p2' has been created\n",
       true},
      {"not found without body", support::Answer{404, {}, "", {}, ""}, 0, " SUCCESS  Project 'p2' has been created\n",
       true},
      // A check that failed otherwise tells nothing about the name.
      {"denied", blackbox::ErrorEnvelope(403, "denied"), 1, "  ERROR   Failed to create project: denied\n", false},
      {"server error", support::Answer{500, {}, "", {}, ""}, 1,
       "  ERROR   Failed to create project: 500 Internal Server Error\n", false},
  };
  // The PUT would succeed in each case, so a command that went on after a bad lookup would print
  // success and add a call that the comparison below catches.
  Reply("PUT", path, 200, R"({"name":"p2","repo_url":"u","status":"active","display_name":""})");
  for (const Case& c : cases) {
    Reply("GET", path, c.check);
    size_t before = platform.Requests().size();
    auto result = Run({"create", "project", "p2", "--git-url", "u"});
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    std::vector<std::string> expected{"GET /v1" + path};
    // The display name is sent even when it was not given, as an empty string.
    if (c.put) expected.push_back(R"(PUT /v1/pipeline/projects/p2 {"display_name":"","repo_url":"u"})");
    auto calls = Calls();
    // Skipping the calls recorded before this case leaves its own: two for "not found", the GET
    // and then the PUT, but just the GET for "denied".
    EXPECT_EQ(std::vector<std::string>(calls.begin() + before, calls.end()), expected) << c.name;
  }
}

TEST_F(CreateCommands, ProjectRawOutputAndRequiredGitUrl) {
  // No reply is scripted for the lookup here, and the fake's default answer lets the creation go
  // ahead. The extra field "x" must survive into the raw output, so that output cannot be limited
  // to the fields the program knows.
  Reply("PUT", "/pipeline/projects/p2", 200, R"({"name":"p2","repo_url":"u","status":"active","x":1})");
  auto raw = Run({"create", "project", "p2", "--git-url", "u", "--display-name", "P 2", "-o", "json"});
  EXPECT_EQ(raw.exitCode, 0) << raw.err;
  EXPECT_EQ(raw.out, R"({"name":"p2","repo_url":"u","status":"active","x":1})"
                     "\n");
  EXPECT_EQ(Calls().back(), R"(PUT /v1/pipeline/projects/p2 {"display_name":"P 2","repo_url":"u"})");

  // A missing required flag is reported on the error stream, and the unchanged request count shows
  // that not even the lookup was sent.
  size_t before = platform.Requests().size();
  auto missing = Run({"create", "project", "p3"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_THAT(missing.err, HasSubstr("required flag(s) \"git-url\" not set"));
  EXPECT_EQ(platform.Requests().size(), before);
}

// One stage name goes through three lookups: nothing found, an archived stage, and a refused
// request. The order matters, because each step changes what the GET for the same path answers.
TEST_F(CreateCommands, StageWithoutOutpost) {
  const std::string path = "/pipeline/projects/p1/stages/s2";
  Reply("PUT", path, 200, R"({"name":"s2","type":"dev","status":"pending"})");
  auto created = Run({"create", "stage", "s2", "-p", "p1", "--type", "dev"});
  EXPECT_EQ(created.exitCode, 0) << created.err;
  EXPECT_EQ(created.out, " SUCCESS  Stage 's2' has been created\n");
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"GET /v1" + path,
                                      R"(PUT /v1/pipeline/projects/p1/stages/s2 {"display_name":"","type":"dev"})"}));

  // An archived stage still occupies its name. The command ends with status 0 after the lookup, so
  // the request count grows by one and no PUT follows.
  data.Stage("p1", "s2", {{"name", "s2"}, {"type", "dev"}, {"status", "archived"}});
  size_t before = platform.Requests().size();
  auto exists = Run({"create", "stage", "s2", "-p", "p1", "--type", "qa"});
  EXPECT_EQ(exists.exitCode, 0);
  EXPECT_EQ(exists.out, "  ERROR   Stage 's2' already exists or is archived\n");
  EXPECT_EQ(platform.Requests().size(), before + 1);

  // This replaces the stage answered before. A 401 does not say whether the name is free, so it
  // must end as a failure and not as "already exists".
  Reply("GET", path, blackbox::ErrorEnvelope(401, "expired"));
  auto unknown = Run({"create", "stage", "s2", "-p", "p1", "--type", "qa"});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_EQ(unknown.out, "  ERROR   Failed to create stage: expired\n");
  EXPECT_THAT(Calls().back(), Not(HasSubstr("PUT")));
}

// The stage lookup comes first, then the outpost lookup, and the PUT follows only if the outpost's
// status is exactly "available". The scripted PUT does not make the stage exist for the fake, so
// later cases can use the same name again.
TEST_F(CreateCommands, StageOnAnOutpost) {
  const std::string stagePath = "/pipeline/projects/p1/stages/s2";
  struct Case {
    const char* name;
    // The status is compared with case, so "Available" counts as in use. The longer message needs
    // both a stage and a project; with a stage alone the short one is printed. A description of
    // two lines is printed with both lines indented alike.
    nlohmann::json outpost;
    int exitCode;
    std::string out;
  } cases[] = {
      {"available",
       {{"name", "op1"}, {"uri", "wss://op/1"}, {"status", "available"}, {"description", "Edge box\nrack 4"}},
       0,
       " SUCCESS  Stage 's2' has been created\n"
       " INFO  Stage is linked to an Outpost:\n"
       "       Edge box\n"
       "       rack 4\n"},
      {"busy with names",
       {{"name", "op1"}, {"uri", "u"}, {"status", "busy"}, {"stage", "x"}, {"project", "y"}},
       1,
       "  ERROR   Outpost is already in use by stage x on project y\n"},
      {"other case",
       {{"name", "op1"}, {"uri", "u"}, {"status", "Available"}},
       1,
       "  ERROR   Outpost is already in use\n"},
      {"only a stage named",
       {{"name", "op1"}, {"uri", "u"}, {"status", "busy"}, {"stage", "x"}},
       1,
       "  ERROR   Outpost is already in use\n"},
  };
  Reply("PUT", stagePath, 200, R"({"name":"s2","type":"dev","status":"pending"})");
  for (const Case& c : cases) {
    data.Outpost("op1", c.outpost);
    size_t before = platform.Requests().size();
    auto result = Run({"create", "stage", "s2", "-p", "p1", "--type", "dev", "--outpost-uri", "op1"});
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    std::vector<std::string> expected{"GET /v1" + stagePath, "GET /v1/pipeline/outposts/op1"};
    if (c.exitCode == 0) {
      expected.push_back(
          R"(PUT /v1/pipeline/projects/p1/stages/s2 {"display_name":"","outpost_uri":"wss://op/1","type":"dev"})");
    }
    auto calls = Calls();
    EXPECT_EQ(std::vector<std::string>(calls.begin() + before, calls.end()), expected) << c.name;
  }
}

// The outpost has a description, which table output would print below the success line. With JSON
// the output must be the stage record alone, so that it can be parsed.
TEST_F(CreateCommands, StageRawOutputPrintsOnlyTheRecord) {
  data.Outpost("op1", {{"name", "op1"}, {"uri", "wss://op/1"}, {"status", "available"}, {"description", "Edge"}});
  Reply("PUT", "/pipeline/projects/p1/stages/s2", 200, R"({"name":"s2","type":"dev","status":"pending"})");
  auto result = Run({"create", "stage", "s2", "-p", "p1", "--type", "dev", "--outpost-uri", "op1", "-o", "json"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, R"({"name":"s2","status":"pending","type":"dev"})"
                        "\n");
}

TEST_F(CreateCommands, StageCommandLineFaultsSendNothing) {
  // Faults in the flags are reported on the error stream, whereas the missing project is reported
  // on standard output. An empty string means that the stream is not checked for that case.
  struct Case {
    std::vector<std::string> args;
    std::string err;  // on the error stream, or else
    std::string out;  // the message stream's end
  } cases[] = {
      {{"create", "stage", "s2", "-p", "p1", "--type", "production"}, "must be one of 'dev', 'qa' or 'prod'", ""},
      {{"create", "stage", "s2", "-p", "p1"}, "required flag(s) \"type\" not set", ""},
      {{"create", "backup", "-p", "p1", "-s", "st"}, "required flag(s) \"display-name\" not set", ""},
      // Never required: the missing-project report speaks.
      {{"create", "stage", "s2", "--type", "dev"}, "", blackbox::kMissingProjectError},
      {{"create", "backup", "-s", "st", "--display-name", "R"}, "", blackbox::kMissingProjectError},
  };
  for (const Case& c : cases) {
    auto result = Run(c.args);
    EXPECT_EQ(result.exitCode, 1) << c.err << c.out;
    if (!c.err.empty()) {
      EXPECT_THAT(result.err, HasSubstr(c.err));
    }
    if (!c.out.empty()) {
      EXPECT_THAT(result.out, HasSubstr(c.out));
    }
  }
  // Checked once after the loop, this covers the five cases together: none of them may reach the
  // platform, not even for a lookup.
  EXPECT_TRUE(platform.Requests().empty());
}

// The token is given on the command line and sent in the body, so an echo of the request in any of
// the three formats would reveal it. Both streams are searched, and status 0 shows that the store
// itself succeeded.
TEST_F(CreateCommands, PatTokenStaysOffTheOutput) {
  Reply("PUT", "/pipeline/projects/p1/keys/pat", blackbox::NoContent());
  for (const char* output : {"table", "json", "yaml"}) {
    auto result = Run({"create", "pat", "-p", "p1", "--name", "n", "--token", "t0k3n", "-o", output});
    EXPECT_EQ(result.exitCode, 0) << output;
    EXPECT_THAT(result.out + result.err, Not(HasSubstr("t0k3n"))) << output;
  }
}

}  // namespace
