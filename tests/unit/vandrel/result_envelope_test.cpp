/*
 * Runs response bodies through `ReadEnvelope` and checks for an error, the number of messages and
 * the first text. An empty body is an envelope without messages, whereas HTML, a top-level array
 * or a `messages` that is no list gives an error and no messages.
 */
#include "vandrel/result_envelope.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ReadEnvelope, BodiesAndWhatTheyHold) {
  struct Case {
    std::string body;
    bool fails;
    size_t messages;
    std::string first;  // the first message's text
  } cases[] = {
      {"", false, 0, ""},
      {R"({"messages":[{"type":"error","message":"stage not found"},{"type":"info","message":"try again"}]})",
       false, 2, "stage not found"},
      {R"({"messages":[]})", false, 0, ""},
      {"<html><body>Proxy Authentication Required</body></html>", true, 0, ""},
      {R"([{"name":"qa"}])", true, 0, ""},
      {R"({"messages":"not a list"})", true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    vandrel::Result<vandrel::ApiResponse> read = vandrel::ReadEnvelope(c.body);
    EXPECT_EQ(static_cast<bool>(read.err), c.fails);
    // This has to be fatal, because `front()` below is undefined on an empty list.
    ASSERT_EQ(read.value.GetMessages().size(), c.messages);
    if (c.messages > 0) {
      EXPECT_EQ(read.value.GetMessages().front().GetMessage(), c.first);
    }
  }
}

}  // namespace
