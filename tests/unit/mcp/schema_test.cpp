/*
 * Checks how one field table drives three things: the JSON schema shown to clients, the check of
 * incoming arguments against it, and their decoding into a record. The two sample records cover
 * the kinds of field, with one nested in a list of the other. Arguments are parsed the way the
 * server parses a message, then validated, and decoded in a separate step. The two steps split the
 * work: the schema sets no range for 64-bit integers, so numbers too large for them pass
 * validation and are refused by decoding.
 */
#include "mcp/schema.hpp"

#include <gtest/gtest.h>

#include "mcp/jsonrpc.hpp"

#include "vandrel/json_reader.hpp"
#include "vandrel/json_writer.hpp"

namespace {

// A table takes three macros, one for each kind of field. In the schema a REQ field is listed as
// required, an OPT field may be left out, and a NUL field may be left out or be null. List fields
// admit null whatever their kind.
#define ENTRY_FIELDS(REQ, OPT, NUL)            \
  REQ(Name, "name", std::string, "entry name") \
  NUL(Port, "port", std::int32_t, "entry port")
// Has to come before SampleInput, which uses this record as the element type of a list.
VANDREL_INPUT_RECORD(EntryInput, ENTRY_FIELDS)

#define SAMPLE_FIELDS(REQ, OPT, NUL)                                   \
  REQ(Project, "project", std::string, "project name")                 \
  OPT(Force, "force", bool, "force it")                                \
  OPT(Timeout, "timeout_seconds", std::int64_t, "budget in seconds")   \
  OPT(Size, "size", std::int32_t, "page size")                         \
  NUL(DisplayName, "display_name", std::string, "omit to keep")        \
  NUL(Sticky, "sticky", bool, "session affinity")                      \
  REQ(Command, "command", vandrel::List<std::string>, "command words") \
  OPT(Entries, "entries", vandrel::List<EntryInput>, "entries")        \
  OPT(Users, "users", vandrel::Map<std::string>, "user to password")
VANDREL_INPUT_RECORD(SampleInput, SAMPLE_FIELDS)

VANDREL_EMPTY_INPUT_RECORD(EmptyInput)

std::string Text(const mcp::Schema& schema) { return vandrel::WriteJson(schema).value; }

// As the server reads a request: a number beyond a double's range is kept for the check to refuse.
nlohmann::json Parse(const std::string& text) {
  // Plain JSON parsing would not do for numbers such as 1e400, whose spelling the expected
  // messages quote.
  vandrel::Result<nlohmann::json> parsed = mcp::ParseMessage(text);
  EXPECT_FALSE(parsed.err) << text;
  return parsed.value;
}

// The texts are compared whole, so the order of the fields and of the keys within them counts. The
// 32-bit fields carry a minimum and a maximum; timeout_seconds, with 64 bits, has neither.
TEST(InputSchema, FollowsTheTableInFieldOrder) {
  EXPECT_EQ(Text(mcp::ObjectSchemaOf<SampleInput>()),
            R"({"type":"object","properties":{)"
            R"("project":{"type":"string","description":"project name"},)"
            R"("force":{"type":"boolean","description":"force it"},)"
            R"("timeout_seconds":{"type":"integer","description":"budget in seconds"},)"
            R"("size":{"type":"integer","minimum":-2147483648,"maximum":2147483647,"description":"page size"},)"
            R"("display_name":{"type":["null","string"],"description":"omit to keep"},)"
            R"("sticky":{"type":["null","boolean"],"description":"session affinity"},)"
            R"("command":{"type":["null","array"],"items":{"type":"string"},"description":"command words"},)"
            R"("entries":{"type":["null","array"],"items":{"type":"object","properties":{)"
            R"("name":{"type":"string","description":"entry name"},)"
            R"("port":{"type":["null","integer"],"minimum":-2147483648,"maximum":2147483647,)"
            R"("description":"entry port"}},"required":["name"],"additionalProperties":false},)"
            R"("description":"entries"},)"
            R"("users":{"type":"object","additionalProperties":{"type":"string"},"description":"user to password"}},)"
            R"("required":["project","command"],"additionalProperties":false})");
  // Without required fields the "required" key is left out rather than written as an empty list.
  EXPECT_EQ(Text(mcp::ObjectSchemaOf<EmptyInput>()), R"({"type":"object","properties":{},"additionalProperties":false})");
}

TEST(InputSchema, ValidationAcceptsExactlyWhatTheSchemaSays) {
  struct Case {
    std::string arguments;
    std::string error;  // empty: accepted
  };
  // Integers are judged by value, not by spelling: 5.0 and 1e3 pass, 1.5 does not. The longest row
  // writes 1, a point, 400 zeros, 1 and e400. That is 401 decimals moved by 400 places, so one is
  // left and the number is no integer, though a double could not show it. Errors begin with the
  // path to the value, such as /entries/0/port, and a problem of the outermost object has no path.
  const Case cases[] = {
      {R"({"project":"p","command":null})", ""},
      {R"({"project":"p","command":["ls","-l"],"force":true,"timeout_seconds":-5,"size":2147483647})", ""},
      {R"({"project":"p","command":[],"size":-2147483648,"display_name":null,"sticky":false})", ""},
      {R"({"project":"p","command":[],"size":5.0,"timeout_seconds":1e3})", ""},
      {R"({"project":"p","command":[],"entries":[{"name":"a","port":null},{"name":"b","port":80}]})", ""},
      {R"({"project":"p","command":[],"users":{"u":"pw"},"entries":null})", ""},
      {R"({"project":"p","command":[],"timeout_seconds":99999999999999999999})", ""},  // decoding refuses it
      {R"({"command":[]})", R"(missing required property "project")"},
      {R"({"project":"p"})", R"(missing required property "command")"},
      {R"({"project":"p","command":[],"x":1})", R"(unexpected property "x")"},
      {R"({"project":"p","command":[],"Project":"q"})", R"(unexpected property "Project")"},
      {R"({"project":5,"command":[]})", "/project: got integer, want string"},
      {R"({"project":null,"command":[]})", "/project: got null, want string"},
      {R"({"project":"p","command":[1]})", "/command/0: got integer, want string"},
      {R"({"project":"p","command":"ls"})", "/command: got string, want null or array"},
      {R"({"project":"p","command":[],"size":2147483648})", "/size: 2147483648 is greater than the maximum 2147483647"},
      {R"({"project":"p","command":[],"size":-2147483649})", "/size: -2147483649 is less than the minimum -2147483648"},
      {R"({"project":"p","command":[],"size":1.5})", "/size: got number, want integer"},
      {R"({"project":"p","command":[],"size":99999999999999999999})", "/size: 99999999999999999999 is greater"},
      {R"({"project":"p","command":[],"size":1e400})", "/size: 1e400 is greater than the maximum 2147483647"},
      {R"({"project":"p","command":[],"size":-1.5E+400})", "/size: -1.5E+400 is less than the minimum -2147483648"},
      {R"({"project":"p","command":[],"size":)" + std::string(401, '9') + "}", "9 is greater than the maximum"},
      {R"({"project":"p","command":[],"size":1.)" + std::string(400, '0') + "1e400}", "got number, want integer"},
      {R"({"project":"p","command":[],"timeout_seconds":1e400})", ""},  // decoding refuses it
      {R"({"project":1e400,"command":[]})", "/project: got integer, want string"},
      {R"({"project":"p","command":[],"force":null})", "/force: got null, want boolean"},
      {R"({"project":"p","command":[],"sticky":"yes"})", "/sticky: got string, want null or boolean"},
      {R"({"project":"p","command":[],"users":null})", "/users: got null, want object"},
      {R"({"project":"p","command":[],"users":{"u":1}})", "/users/u: got integer, want string"},
      {R"({"project":"p","command":[],"entries":[{"name":"a","x":1}]})", R"(/entries/0: unexpected property "x")"},
      {R"({"project":"p","command":[],"entries":[{}]})", R"(/entries/0: missing required property "name")"},
      {R"({"project":"p","command":[],"entries":[{"name":"a","port":2147483648}]})", "/entries/0/port: 2147483648"},
      {R"([])", "got array, want object"},
  };
  mcp::Schema schema = mcp::ObjectSchemaOf<SampleInput>();
  for (const auto& c : cases) {
    vandrel::Error err = mcp::ValidateArguments(schema, Parse(c.arguments));
    if (c.error.empty()) {
      EXPECT_FALSE(err) << c.arguments << ": " << err.Message();
    } else {
      // A row may give just the part that matters, so the text is searched for and not compared
      // whole.
      EXPECT_NE(err.Message().find(c.error), std::string::npos) << c.arguments << ": " << err.Message();
    }
  }
  EXPECT_FALSE(mcp::ValidateArguments(mcp::ObjectSchemaOf<EmptyInput>(), Parse("{}")));
  // An empty record still has a rule: any property at all is unexpected.
  EXPECT_TRUE(mcp::ValidateArguments(mcp::ObjectSchemaOf<EmptyInput>(), Parse(R"({"a":1})")));
}

TEST(InputSchema, DecodesCheckedArgumentsByTheSameTable) {
  SampleInput in;
  // The size is written as 7.0 and must arrive as the integer 7, in line with what validation
  // accepts.
  ASSERT_FALSE(mcp::DecodeInputRecord(
      Parse(R"({"project":"p","command":["ls"],"size":7.0,"timeout_seconds":-3,"sticky":false,)"
            R"("entries":[{"name":"a"},{"name":"b","port":8}],"users":{}})"),
      in, ""));
  EXPECT_EQ(in.Project, "p");
  EXPECT_EQ(in.Command, (vandrel::List<std::string>{"ls"}));
  EXPECT_EQ(in.Size, 7);
  EXPECT_EQ(in.Timeout, -3);
  EXPECT_FALSE(in.Force);
  // A nullable field keeps false apart from absent; a plain truth test on the optional would only
  // say that a value is there.
  EXPECT_EQ(in.Sticky, std::optional<bool>(false));
  EXPECT_FALSE(in.DisplayName.has_value());
  ASSERT_TRUE(in.Entries.has_value());
  ASSERT_EQ(in.Entries->size(), 2u);
  // A port left out of the first entry stays empty instead of turning into 0.
  EXPECT_FALSE((*in.Entries)[0].Port.has_value());
  EXPECT_EQ((*in.Entries)[1].Port, std::optional<std::int32_t>(8));
  // An empty map is not an absent one: the platform is told to clear, not to keep.
  EXPECT_TRUE(in.Users.has_value() && in.Users->empty());

  SampleInput absent;
  // Null and a missing key decode to the same empty optional: command and display_name are null
  // here, users is missing.
  ASSERT_FALSE(mcp::DecodeInputRecord(Parse(R"({"project":"p","command":null,"display_name":null})"), absent, ""));
  EXPECT_FALSE(absent.Command.has_value());
  EXPECT_FALSE(absent.Users.has_value());
  EXPECT_FALSE(absent.DisplayName.has_value());

  // All four are above 9223372036854775807, the largest signed 64-bit value. The second is the
  // largest unsigned one and 1e19 would fit there too, so a decoder that went through an unsigned
  // type would wrap instead of failing.
  for (const char* beyond : {"99999999999999999999", "18446744073709551615", "1e19", "1e400"}) {
    SampleInput kept;
    kept.Project = "before";
    vandrel::Error err = mcp::DecodeInputRecord(
        Parse(std::string(R"({"project":"p","command":[],"timeout_seconds":)") + beyond + "}"), kept, "");
    EXPECT_NE(err.Message().find("/timeout_seconds: cannot decode"), std::string::npos) << err.Message();
    EXPECT_NE(err.Message().find("64-bit integer"), std::string::npos) << err.Message();
    // The project comes before the timeout in the table, so decoding straight into the record
    // would have left "p" here. A failed decode must not change the caller's record.
    EXPECT_EQ(kept.Project, "before");
  }
}

}  // namespace
