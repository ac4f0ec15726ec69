// enable and disable access-key: the key read, then written back exactly as read with only the
// switch changed, or a warning and no write.

#include "change_fixture.hpp"

namespace {

using blackbox::ChangeCommands;
using testing::HasSubstr;

using AccessKeySwitch = ChangeCommands;

// The path without the "/v1" prefix that the recorded calls show.
const std::string kKey = "/users/_/access-keys/k1";

// The expected body has its members in alphabetical order: values must survive unchanged, their
// order need not.
TEST_F(AccessKeySwitch, WritesTheRecordBackWithOnlyTheSwitchChanged) {
  // Keys the client does not know, and whole numbers beyond 64 bits, go back as they came.
  Reply("GET", kKey, 200,
        R"({"key":"k1","secret":"s","active":true,"created":"2024-01-01T00:00:00.5+02:00",)"
        R"("x_extra":{"a":1,"big":123456789012345678901234567890},"n":18446744073709551616})");
  Reply("PUT", kKey, blackbox::NoContent());
  auto result = Run({"disable", "access-key", "k1"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, " SUCCESS  Access-Key 'k1' has been disabled\n");
  // Stops the test here when a call is missing, as the indexes below would run past the list.
  ASSERT_EQ(platform.Requests().size(), 2u);
  EXPECT_EQ(Calls()[0], "GET /v1" + kKey);
  EXPECT_EQ(Calls()[1],
            "PUT /v1" + kKey +
                R"( {"active":false,"created":"2024-01-01T00:00:00.5+02:00","key":"k1","n":18446744073709551616,)"
                R"("secret":"s","x_extra":{"a":1,"big":123456789012345678901234567890}})");
}

// Covers two reasons for not writing: the switch already stands as asked, or the read gave no
// usable key. A 404, a 500, an error envelope sent with status 200 and an empty "key" all end in
// the same "does not exist" warning, and the exit code stays 0 throughout.
TEST_F(AccessKeySwitch, NoWriteWhenNothingToChange) {
  struct Case {
    const char* name;
    support::Answer read;
    std::string verb;
    std::string out;
  } cases[] = {
      {"active",
       support::Answer::Json(200, R"({"key":"k1","secret":"s","active":true,"created":"2024-01-01T00:00:00Z"})"),
       "enable", " WARNING  Access-Key 'k1' is already enabled\n"},
      {"inactive",
       support::Answer::Json(200, R"({"key":"k1","secret":"s","active":false,"created":"2024-01-01T00:00:00Z"})"),
       "disable", " WARNING  Access-Key 'k1' is already disabled\n"},
      {"404", blackbox::ErrorEnvelope(404, "no such key"), "enable", " WARNING  Access-Key 'k1' does not exist\n"},
      {"500", support::Answer{500, {}, "", {}, ""}, "disable", " WARNING  Access-Key 'k1' does not exist\n"},
      {"envelope", support::Answer::Json(200, R"({"messages":[{"type":"error","message":"x"}]})"), "enable",
       " WARNING  Access-Key 'k1' does not exist\n"},
      {"empty key",
       support::Answer::Json(200, R"({"key":"","secret":"s","active":false,"created":"2024-01-01T00:00:00Z"})"),
       "enable", " WARNING  Access-Key 'k1' does not exist\n"},
  };
  for (const Case& c : cases) {
    Reply("GET", kKey, c.read);
    // Uses the plural "access-keys", where the other tests use the singular, so both spellings are
    // exercised.
    auto result = Run({c.verb, "access-keys", "k1"});
    EXPECT_EQ(result.exitCode, 0) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
  }
  // The calls of all cases have gathered by now; a PUT from any of them would fail the comparison.
  for (const std::string& call : Calls()) EXPECT_EQ(call, "GET /v1" + kKey);
}

// A refused write exits with 1 and carries the server's message on standard output, whereas a
// wrong argument count is reported on standard error.
TEST_F(AccessKeySwitch, FailedWriteAndArgumentCount) {
  Reply("GET", kKey, 200, R"({"key":"k1","secret":"s","active":false,"created":"2024-01-01T00:00:00Z"})");
  Reply("PUT", kKey, blackbox::ErrorEnvelope(403, "not yours"));
  auto failed = Run({"enable", "access-key", "k1"});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.out, "  ERROR   Failed to enable access-key: not yours\n");

  // The failed write above has already left requests behind, so the count is compared with this
  // value and not with zero.
  size_t before = platform.Requests().size();
  // One argument too few, then one too many; both must be turned down before any request is sent.
  for (std::vector<std::string> args : {std::vector<std::string>{"enable", "access-key"},
                                        std::vector<std::string>{"disable", "access-key", "k1", "k2"}}) {
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("accepts 1 arg(s)"));
  }
  EXPECT_EQ(platform.Requests().size(), before);
}

}  // namespace
