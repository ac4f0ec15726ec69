// "add member" and "remove member" against the fake platform: the user resolved first, the
// membership read, the one write, and the ends with status 1.

#include "add_remove_fixture.hpp"

namespace {

using addremove::AddRemove;
using support::Answer;
using testing::ElementsAre;
using testing::IsEmpty;

// The same uid is the user's lookup key, the last part of the membership path and the user in the
// member list, so these have to agree.
constexpr const char* kUid = "0a1b2c3d-0000-4000-8000-00000000abcd";
const std::string kMembers = "/v1/pipeline/projects/p1/members";
// Has to stay below kMembers: strings at namespace scope in one file are initialized in the order
// of their definitions.
const std::string kMember = kMembers + "/" + kUid;

// Adds one known user to the shared fixture. The tests that loop call Users() again after each
// platform.Reset(), and those that need an unknown user leave it out or ask for another name.
class Member : public AddRemove {
 protected:
  void Users() { data.User(kUid, {{"uid", kUid}, {"name", "Alice"}}); }
};

TEST_F(Member, AddSendsTheRolesOfTheFlag) {
  struct Case {
    std::vector<std::string> role;
    // The exact text of the PUT body. "admin" is in it whatever the flag says: `--role member`
    // sends the same as no flag, and `--role owner` adds to it instead of replacing it.
    std::string body;
  } cases[] = {
      {{}, R"({"roles":["admin"]})"},
      {{"--role", "member"}, R"({"roles":["admin"]})"},
      {{"--role", "owner"}, R"({"roles":["admin","owner"]})"},
  };
  for (const Case& c : cases) {
    platform.Reset();
    Users();
    // Somebody else is already a member, so the check has to compare users; a list that is merely
    // not empty must not count as membership.
    data.Members("p1", nlohmann::json::parse(R"([{"user":"someone-else","roles":["admin"]}])"));
    platform.Script("PUT", kMember, Answer{204, {}, "", {}, ""});
    // The argument carries a label before the uid. Requests use the uid alone, and the success
    // line names Alice, so the name comes from the platform's answer and not from the typed "Bob".
    std::vector<std::string> args{"add", "member", "Bob - uid:" + std::string(kUid), "-p", "p1"};
    args.insert(args.end(), c.role.begin(), c.role.end());
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, 0) << c.body << result.out;
    EXPECT_EQ(result.out, " SUCCESS  'Alice' has been added to project 'p1'\n");
    // ElementsAre fixes order and number: user, membership, write, and nothing after them.
    EXPECT_THAT(Targets(), ElementsAre("GET /v1/users/" + std::string(kUid), "GET " + kMembers, "PUT " + kMember));
    EXPECT_EQ(WrittenBody(), c.body);
  }
}

TEST_F(Member, StandingAndFailuresEndWithStatusOne) {
  const std::string isMember = std::string(R"([{"user":")") + kUid + R"(","roles":["admin"]}])";
  struct Case {
    std::vector<std::string> args;
    std::string members;  // empty: the read is refused
    int exit;
    std::vector<std::string> writes;
    std::string out;
  } cases[] = {
      {{"add", "member", kUid, "--role", "owner"}, isMember, 1, {},
       " WARNING  User 'Alice' is already a member of the project 'p1'\n"},
      {{"remove", "member", kUid}, "[]", 1, {}, " WARNING  User 'Alice' is not a member of the project 'p1'\n"},
      {{"remove", "member", kUid, "-o", "json"}, isMember, 0, {"DELETE " + kMember},
       " SUCCESS  'Alice' has been removed from project 'p1'\n"},
      {{"add", "member", kUid}, "", 1, {}, "  ERROR   Failed to get project members: denied\n"},
      {{"remove", "member", kUid}, "", 1, {}, "  ERROR   Failed to get members: denied\n"},
      {{"add", "member", "nobody"}, "[]", 1, {}, "  ERROR   Please provide a valid member: user not found\n"},
  };
  for (const Case& c : cases) {
    platform.Reset();
    Users();
    if (c.members.empty()) {
      platform.Script("GET", kMembers, Answer::Json(403, R"({"messages":[{"type":"error","message":"denied"}]})"));
    } else {
      data.Members("p1", nlohmann::json::parse(c.members));
    }
    // Both writes are scripted for every row, even those that expect none, so that a wrong write
    // is caught by the comparison of Writes() below.
    platform.Script("PUT", kMember, Answer{204, {}, "", {}, ""});
    platform.Script("DELETE", kMember, Answer{204, {}, "", {}, ""});
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-p", "p1"});
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, c.exit) << c.out;
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(Writes(), c.writes) << c.out;
  }
}

TEST_F(Member, UnknownUserStopsBeforeMemberRequests) {
  auto result = Run({"remove", "member", "nobody", "-p", "p1"});
  EXPECT_EQ(result.exitCode, 1);
  // The lookup is the only request: neither the member list nor a DELETE follows a user that was
  // not found.
  EXPECT_THAT(Targets(), ElementsAre("GET /v1/users/nobody"));
}

TEST_F(Member, ParserRefusals) {
  // One refusal each: a value that `--role` does not take, no member, and one member too many.
  for (std::vector<std::string> args : {std::vector<std::string>{"add", "member", kUid, "--role", "admin", "-p", "p1"},
                                        {"add", "member", "-p", "p1"},
                                        {"remove", "member", "a", "b", "-p", "p1"}}) {
    EXPECT_EQ(Run(args).exitCode, 1) << args[1];
  }
  EXPECT_THAT(platform.Requests(), IsEmpty());
}

TEST_F(Member, AddCompletionOnlyHints) {
  auto none = Run({"__complete", "add", "member", ""});
  EXPECT_THAT(none.out, testing::StartsWith("_activeHelp_ uid of the member to add to the project\n"));
  // The last argument is the word being completed, so here "a" is already placed and the hint is
  // gone; with "b" placed as well, the hint says that nothing more fits.
  auto one = Run({"__complete", "add", "member", "a", ""});
  EXPECT_THAT(one.out, testing::Not(testing::HasSubstr("_activeHelp_")));
  auto more = Run({"__complete", "add", "member", "a", "b", ""});
  EXPECT_THAT(more.out, testing::HasSubstr("_activeHelp_ this command does not take any more positional arguments"));
  EXPECT_THAT(platform.Requests(), IsEmpty());
}

}  // namespace
