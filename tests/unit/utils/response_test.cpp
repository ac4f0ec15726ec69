// The decision table of reading and reporting a call, over real calls to the fake platform: what
// each kind of answer prints and whether the run ends as failed (status 1).

#include "utils/response.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "utils/check.hpp"
#include "message/output.hpp"
#include "support/capture_output.hpp"
#include "support/fake_platform.hpp"
#include "support/regex_matchers.hpp"
#include "vandrel/client.hpp"
#include "vandrel/json_codec.hpp"
#include "vandrel/model_user.hpp"

#ifdef _WIN32
// <windows.h>, which asio includes there after the records were declared, renames their
// GetMessage accessor.
#undef GetMessage
#endif

namespace {


constexpr const char* kPath = "/v1/pipeline/projects/shop/stages";
// Opening of the first debug line of each answered call; the query ?archived=false that is sent
// does not appear in it.
constexpr const char* kRequestLine = "  DEBUG   [GET] /v1/pipeline/projects/shop/stages - ";

// What a call leaves behind. Without an answer only err is set; with an error status or an
// undecodable body both are set, since the response is kept for reporting.
struct Call {
  std::optional<vandrel::HttpResponse> response;
  vandrel::Error err;
};

// One list operation as the endpoints run it: an error status fails the call with its status
// line; a successful answer decodes as a list of users when `decodeList` says so.
Call ListStages(const std::string& address, bool decodeList) {
  auto client = vandrel::NewAPIClient(vandrel::NewConfiguration());
  std::map<std::string, std::string> headers;
  auto prepared = client->prepareRequest(std::nullopt, address + kPath, "GET", std::nullopt, headers,
                                         {{"archived", {"false"}}}, {}, {});
  EXPECT_FALSE(prepared.err);
  vandrel::Result<vandrel::HttpResponse> result = client->callAPI(prepared.value);
  Call call{std::nullopt, result.err};
  // The response is filled only when the transport succeeded, so an empty one tells "no answer"
  // apart from an answer with an error status.
  if (!result.err) call.response = std::move(result.value);
  if (call.err || !call.response) return call;
  // Any status from 300 up counts as a failure, redirects included, and then the body is not
  // decoded as a list even if decodeList is set.
  if (call.response->statusCode >= 300) {
    call.err = vandrel::MakeError<vandrel::GenericOpenAPIError>(
        call.response->body, vandrel::formatErrorMessage(call.response->status, {}));
  } else if (decodeList) {
    std::vector<vandrel::User> users;
    // A decoding failure goes into err next to the successful response, so a 200 answer can still
    // be reported as a failure.
    call.err = vandrel::FromJsonText(call.response->body, users);
  }
  return call;
}

struct Reported {
  std::string out;
  int status;  // what the entry point makes of the returned failure
};

// Prints the call the way a command would, then passes the returned error to the entry point's
// reporter. The debug switch is set for the one PrintResponse call and turned off afterwards, so
// it does not leak into the next case.
Reported Report(const Call& call, bool debug) {
  message::SetColor(false);
  message::SetDebug(debug);
  testing_support::CapturedOutput output;
  vandrel::Error err = utils::PrintResponse(call.response, call.err, "Failed to get stages");
  message::SetDebug(false);
  // Printed already: the reporter of the entry point adds nothing.
  const std::string before = output.Out();
  // Runs while the capture is still active, so a second printing of the same failure would show up
  // in the comparison below.
  const int status = utils::ReportFailure(err);
  EXPECT_EQ(output.Out(), before);
  // The returned error has to be the Reported type exactly when the run fails; that links the
  // silent reporter to status 1.
  EXPECT_EQ(err.As<utils::Reported>() != nullptr, status == 1);
  return {before, status};
}

// One row of the table. The same answer is expected to give out in a plain run and debugOut in a
// debug run, while exitStatus is the same in both.
struct Case {
  const char* name;
  int status;
  // An empty string means that the answer is sent without a Content-Type header.
  const char* contentType;
  std::string body;
  // Set for the two rows whose body is a plain list; the others skip decoding, so their outcome
  // comes from the status and the envelope alone.
  bool decodeList;
  int exitStatus;
  std::string out;       // without debug lines
  std::string debugOut;  // with them
};

// The HTTP status does not decide alone: a 200 with a filled messages list ends with 1 here, one
// with an empty list with 0. Only the lower-case type "error" gets the ERROR line with the
// caller's prefix; "Error" is printed as INFO. If a failed call has no messages, or its first one
// has no text, the status line stands in, as in "404 Not Found". A later message without text
// prints nothing but its code, and that only with debug on. Debug bodies are re-encoded with
// sorted keys and masked credentials, while HTML appears unchanged.
std::vector<Case> Cases() {
  return {
      {"error message", 400, "application/json", R"({"messages":[{"type":"error","code":"E1","message":"bad name"}]})",
       false, 1, "  ERROR   Failed to get stages: bad name\n",
       std::string(kRequestLine) + "400 Bad Request\n" +
           R"(  DEBUG   Response body: {"messages":[{"code":"E1","message":"bad name","type":"error"}]})" "\n"
           "  DEBUG   Code: E1\n"
           "  ERROR   Failed to get stages: bad name\n"},
      {"each message type, whatever the status", 200, "application/json",
       R"({"messages":[{"type":"warning","message":"w"},{"type":"ok","message":"o"},{"type":"info","message":"i"},)"
       R"({"type":"Error","message":"x"}]})",
       false, 1, " WARNING  w\n SUCCESS  o\n INFO  i\n INFO  x\n",
       std::string(kRequestLine) + "200 OK\n" +
           R"(  DEBUG   Response body: {"messages":[{"message":"w","type":"warning"},{"message":"o","type":"ok"},)"
           R"({"message":"i","type":"info"},{"message":"x","type":"Error"}]})" "\n"
           " WARNING  w\n SUCCESS  o\n INFO  i\n INFO  x\n"},
      {"later message without text", 200, "application/json",
       R"({"messages":[{"type":"ok","message":"done"},{"type":"error","code":"E2"}]})", false, 1, " SUCCESS  done\n",
       std::string(kRequestLine) + "200 OK\n" +
           R"(  DEBUG   Response body: {"messages":[{"message":"done","type":"ok"},{"code":"E2","type":"error"}]})" "\n"
           " SUCCESS  done\n"
           "  DEBUG   Code: E2\n"},
      {"no messages, failed", 404, "application/json", R"({"messages":[]})", false, 1,
       "  ERROR   Failed to get stages: 404 Not Found\n",
       std::string(kRequestLine) + "404 Not Found\n" + R"(  DEBUG   Response body: {"messages":[]})" "\n" +
           "  ERROR   Failed to get stages: 404 Not Found\n"},
      {"null messages, failed", 409, "application/json", R"({"messages":null})", false, 1,
       "  ERROR   Failed to get stages: 409 Conflict\n",
       std::string(kRequestLine) + "409 Conflict\n" + R"(  DEBUG   Response body: {"messages":null})" "\n" +
           "  ERROR   Failed to get stages: 409 Conflict\n"},
      {"first message without text, failed", 500, "application/json", R"({"messages":[{"type":"error","code":"E3"}]})",
       false, 1, "  ERROR   Failed to get stages: 500 Internal Server Error\n",
       std::string(kRequestLine) + "500 Internal Server Error\n" +
           R"(  DEBUG   Response body: {"messages":[{"code":"E3","type":"error"}]})" "\n" +
           "  ERROR   Failed to get stages: 500 Internal Server Error\n"},
      {"no messages, succeeded; credentials masked in the debug body", 200, "application/json",
       R"({"messages":[],"token":"t0k","users":{"ada":"pw"}})", false, 0, "",
       std::string(kRequestLine) + "200 OK\n" +
           R"(  DEBUG   Response body: {"messages":[],"token":"***","users":{"ada":"***"}})" "\n"},
      {"a list, not the envelope", 200, "application/json", R"([{"uid":"u1","name":"qa","password":"pw"}])", true, 0,
       "",
       std::string(kRequestLine) + "200 OK\n" +
           R"(  DEBUG   Response body: [{"name":"qa","password":"***","uid":"u1"}])" "\n" +
           "  DEBUG   Payload does not include additional ApiResponse messages\n"},
      {"a list that does not decode", 200, "application/json", R"([{"uid":"u1"}])", true, 1,
       "  ERROR   Failed to get stages: no value given for required property name\n",
       std::string(kRequestLine) + "200 OK\n" + R"(  DEBUG   Response body: [{"uid":"u1"}])" "\n" +
           "  DEBUG   Payload does not include additional ApiResponse messages\n" +
           "  ERROR   Failed to get stages: no value given for required property name\n"},
      {"empty body, failed", 500, "", "", false, 1, "  ERROR   Failed to get stages: 500 Internal Server Error\n",
       std::string(kRequestLine) + "500 Internal Server Error\n" +
           "  ERROR   Failed to get stages: 500 Internal Server Error\n"},
      {"empty body, succeeded", 204, "", "", false, 0, "", std::string(kRequestLine) + "204 No Content\n"},
      {"HTML body, failed", 502, "text/html", "<html>bad gateway</html>", false, 1,
       "  ERROR   Failed to get stages: 502 Bad Gateway\n",
       std::string(kRequestLine) + "502 Bad Gateway\n" + "  DEBUG   Response body: <html>bad gateway</html>\n" +
           "  DEBUG   Payload does not include additional ApiResponse messages\n" +
           "  ERROR   Failed to get stages: 502 Bad Gateway\n"},
  };
}

// Each case's answer, scripted on the fake, called and reported with debug lines on or off.
void RunTable(bool debug) {
  // One fake serves the whole table; each round scripts the answer for the same method and path
  // just before the call that consumes it.
  support::FakePlatform fake;
  fake.Start();
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    vandrel::Headers headers;
    if (*c.contentType) headers.push_back({"Content-Type", c.contentType});
    fake.Script("GET", kPath, support::Answer{c.status, headers, c.body, std::chrono::milliseconds(0), ""});
    const Call call = ListStages(fake.Address(), c.decodeList);
    // Report needs no answer to work, but each row here scripts one, so a missing response means
    // the setup failed; the assertion then leaves the function and skips the remaining rows.
    ASSERT_TRUE(call.response);
    Reported reported = Report(call, debug);
    EXPECT_EQ(reported.status, c.exitStatus);
    EXPECT_EQ(reported.out, debug ? c.debugOut : c.out);
  }
}

TEST(ResponseTest, DecisionTable) { RunTable(false); }
TEST(ResponseTest, DecisionTableWithDebugLines) { RunTable(true); }

// The outcome alone, for a caller that does not print (the tools of the protocol server).
TEST(ResponseTest, OutcomeOfAnEnvelopeWithoutPrinting) {
  support::FakePlatform fake;
  fake.Start();
  fake.Script("GET", kPath, support::Answer::Json(400, R"({"messages":[{"type":"error","message":"bad name"}]})"));
  const Call call = ListStages(fake.Address(), false);
  testing_support::CapturedOutput output;
  // ReadResponse takes the same response and error as PrintResponse but returns the verdict and
  // the messages as data, leaving the output to the caller.
  vandrel::ResponseOutcome outcome = vandrel::ReadResponse(call.response, call.err);
  EXPECT_TRUE(outcome.Failed());
  ASSERT_EQ(outcome.messages.size(), 1u);
  EXPECT_EQ(outcome.messages[0].GetMessage(), "bad name");
  // Both streams are joined, so a stray line on either one fails the test.
  EXPECT_EQ(output.Out() + output.Err(), "");
}

// Covers a call that fails before any HTTP status exists, so the text after the prefix is the
// transport error with its method and full URL, query included.
TEST(ResponseTest, NoAnswer) {
  support::FakePlatform fake;
  fake.Start();
  // The address is read while the fake still runs; after Stop nothing answers there, which is what
  // makes the call fail.
  const std::string address = fake.Address();
  fake.Stop();
  const Call call = ListStages(address, true);
  ASSERT_FALSE(call.response);
  ASSERT_TRUE(call.err);
  // The port differs in the child that re-runs this test, so the address is matched loosely.
  const std::string error = "  ERROR   Failed to get stages: Get \"http://127\\.0\\.0\\.1:[0-9]+" + std::string(kPath) +
                            "\\?archived=false\": [^\n]+\n";
  Reported plain = Report(call, false);
  EXPECT_EQ(plain.status, 1);
  EXPECT_THAT(plain.out, support::MatchesRegex(error));
  Reported debug = Report(call, true);
  EXPECT_EQ(debug.status, 1);
  // Debug mode adds just the "Response is nil" line ahead of the same error: without a response
  // there is no request line and no body to show.
  EXPECT_THAT(debug.out, support::MatchesRegex("  DEBUG   Response is nil\n" + error));
}

// Neither a response nor an error is not a failure: PrintResponse returns an empty error, and the
// debug line is the only trace.
TEST(ResponseTest, NothingWithoutAFailure) {
  message::SetColor(false);
  message::SetDebug(true);
  testing_support::CapturedOutput output;
  EXPECT_FALSE(utils::PrintResponse(std::nullopt, vandrel::Error(), "Failed to get stages"));
  message::SetDebug(false);
  EXPECT_EQ(output.Out(), "  DEBUG   Response is nil\n");
}

// The request line shows only the path of the URL. Query and fragment are cut off, as are scheme,
// host and port, including a bracketed IPv6 host whose own colons must not be taken for the port.
// A URL without a path leaves an empty text, hence the two spaces in "[POST]  - 201 Created".
TEST(ResponseTest, RequestLineWithoutQuery) {
  message::SetColor(false);
  message::SetDebug(true);
  testing_support::CapturedOutput output;
  // No body is set, so each call prints its request line and no body line.
  vandrel::HttpResponse response;
  response.status = "201 Created";
  for (const char* url : {"https://api.example.com/v1/pipeline/projects/shop/stages?archived=true#top",
                          "http://[::1]:8080/v1/users/me", "http://host"}) {
    response.request.method = "POST";
    response.request.url = url;
    utils::PrintResponseDebug(response);
  }
  message::SetDebug(false);
  // A fourth call with debug off must add nothing, so the expected output still holds three lines.
  utils::PrintResponseDebug(response);
  EXPECT_EQ(output.Out(),
            "  DEBUG   [POST] /v1/pipeline/projects/shop/stages - 201 Created\n"
            "  DEBUG   [POST] /v1/users/me - 201 Created\n"
            "  DEBUG   [POST]  - 201 Created\n");
}

}  // namespace
