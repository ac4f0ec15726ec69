// The records of running components and of the exec and port-forward streams.
#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "vandrel/model_deployed_component.hpp"
#include "vandrel/model_deployed_component_status.hpp"
#include "vandrel/model_exec_request.hpp"
#include "vandrel/model_exec_response.hpp"
#include "vandrel/model_port_forward_request.hpp"
#include "vandrel/model_port_forward_response.hpp"

namespace vandrel {
namespace {

using record_test::Missing;
using record_test::Reencode;
using record_test::RunTable;

// The fixtures include values that are easily mistaken for absent ones, such as an empty url, port
// 0, ready false and tty false, and a run time with both a fraction and an offset.
TEST(DeployedComponentRecords, FullFixturesRoundTrip) {
  record_test::ExpectFullRoundTrip<DeployedComponent>(R"({
    "name": "api", "status": "deployed",
    "scaling": {"min": 1, "max": 3},
    "scheduled": {"config": "0 3 * * *", "timezone": "Europe/Berlin"}
  })");
  record_test::ExpectFullRoundTrip<DeployedComponentStatus>(R"({
    "name": "api", "status": "rolling",
    "ingresses": [{"url": "https://api.example.test/", "host": "api.example.test", "port": 443, "ready": true},
                  {"url": "", "host": "h", "port": 0, "ready": false}],
    "scaling": {"min": 0, "max": 2},
    "instances": [{"build": "b7", "status": "running", "errors": ["OOMKilled", "back-off"]}],
    "scheduled": {"config": "*/5 * * * *", "timezone": "UTC", "last-run": "2026-01-02T03:00:00Z",
                  "next-run": "2026-01-02T04:05:00.25+01:00", "suspended": true}
  })");
  record_test::ExpectFullRoundTrip<ExecRequest>(R"({"command": ["sh", "-c", "ls"], "tty": true})");
  record_test::ExpectFullRoundTrip<ExecResponse>(R"({"ws_uri": "/v1/ws/exec/1", "tty": false})");
  record_test::ExpectFullRoundTrip<PortForwardRequest>(R"({"port": 5432})");
  record_test::ExpectFullRoundTrip<PortForwardResponse>(R"({"ws_uri": "/v1/ws/port/1", "port": 5432})");
}

TEST(DeployedComponentRecords, DeployedComponent) {
  // Each row pairs an input with its re-encoded form or the expected error; members come out
  // sorted by name. A null optional object is dropped, while a null required string counts as
  // present and becomes "". The short schedule form has no last-run member of its own, so even "x"
  // passes through as an unknown member. 2147483648 is one more than an int32 can hold.
  RunTable(Reencode<DeployedComponent>,
           {
               {R"({"name":"a","status":"deployed"})", R"({"name":"a","status":"deployed"})"},
               {R"({"status":"deployed"})", Missing("name")},
               {R"({"name":"a"})", Missing("status")},
               // The short schedule form inside a component, checked at its own depth.
               {R"({"name":"a","status":"s","scheduled":{"timezone":"UTC"}})", Missing("config")},
               {R"({"name":"a","status":"s","scheduled":null})", R"({"name":"a","status":"s"})"},
               {R"({"name":"a","status":"s","scheduled":{"config":null}})",
                R"({"name":"a","scheduled":{"config":""},"status":"s"})"},
               {R"({"name":"a","status":"s","scheduled":{"config":"c","last-run":"x"}})",
                R"({"name":"a","scheduled":{"config":"c","last-run":"x"},"status":"s"})"},
               {R"({"name":"a","status":"s","scaling":{}})", R"({"name":"a","scaling":{},"status":"s"})"},
               {R"({"name":"a","status":"s","scaling":{"max":2147483648}})",
                "error: json: cannot unmarshal number 2147483648 into field DeployedScaling.max of type int32"},
           });
}

TEST(DeployedComponentRecords, DeployedComponentStatus) {
  // Puts the members under test after a valid name and status, so that a row can fail only through
  // what it adds.
  auto with = [](const std::string& members) { return R"({"name":"a","status":"s",)" + members + "}"; };
  // The expected text has instances first because output is sorted: with("instances":[]) is read
  // as name, status, instances and must come back as out("[]"), which is instances, name, status.
  auto out = [](const std::string& members) { return R"({"instances":)" + members + R"(,"name":"a","status":"s"})"; };
  // For the required list, null and [] are both accepted and stay distinct on output, whereas a
  // null optional ingresses list disappears. Each element is checked, so a good first one does not
  // excuse a second without its required member, and a null element counts as an object with no
  // members. In the long schedule form last-run is a known time: "2026-01-02" has no time of day
  // and is left out without an error.
  RunTable(Reencode<DeployedComponentStatus>,
           {
               {R"({"name":"a","status":"s"})", Missing("instances")},
               {with(R"("instances":null)"), out("null")},
               {with(R"("instances":[])"), out("[]")},
               {with(R"("instances":[{"status":"running","node":"n1"},{"status":"pending"}])"),
                out(R"([{"node":"n1","status":"running"},{"status":"pending"}])")},
               {with(R"("instances":[{"status":"running"},{"build":"b1"}])"), Missing("status")},
               {with(R"("instances":[null])"), Missing("status")},
               {with(R"("instances":[],"ingresses":[{"ready":true},{"host":"h"}])"), Missing("ready")},
               {with(R"("instances":[],"ingresses":null)"), out("[]")},
               // The long schedule form, with run times: a different record under the same key.
               {with(R"("instances":[],"scheduled":{"timezone":"UTC","suspended":true})"), Missing("config")},
               {with(R"("instances":[],"scheduled":{"config":"c","last-run":"2026-01-02"})"),
                R"({"instances":[],"name":"a","scheduled":{"config":"c"},"status":"s"})"},
               {with(R"("instances":[],"scheduled":{"config":"c","next-run":null,"suspended":null})"),
                R"({"instances":[],"name":"a","scheduled":{"config":"c"},"status":"s"})"},
           });
}

TEST(DeployedComponentRecords, IngressInstanceAndStreams) {
  // Only ready is required. Null satisfies the presence check and decodes to false, while a number
  // given as text is refused, not converted.
  RunTable(Reencode<DeployedIngress>, {
                                          {R"({"ready":true})", R"({"ready":true})"},
                                          {R"({"ready":null})", R"({"ready":false})"},
                                          {R"({"url":"u","host":"h","port":80})", Missing("ready")},
                                          {R"({"ready":true,"port":"80"})",
                                           "error: json: cannot unmarshal string into field DeployedIngress.port of type int32"},
                                      });
  // With both members missing, the error names ws_uri, the first one checked. As with ready above,
  // a null port is present and decodes to 0.
  RunTable(Reencode<PortForwardResponse>, {
                                              {"{}", Missing("ws_uri")},
                                              {R"({"port":80})", Missing("ws_uri")},
                                              {R"({"ws_uri":"/w"})", Missing("port")},
                                              {R"({"ws_uri":"/w","port":null})", R"({"port":0,"ws_uri":"/w"})"},
                                          });
  RunTable(Reencode<ExecResponse>, {
                                       {R"({"tty":true})", Missing("ws_uri")},
                                       {R"({"ws_uri":"/w"})", R"({"ws_uri":"/w"})"},
                                   });
  // A null command is kept as null, and a lone string is not turned into a list of one.
  RunTable(Reencode<ExecRequest>, {
                                      {R"({"tty":true})", Missing("command")},
                                      {R"({"command":null})", R"({"command":null})"},
                                      {R"({"command":"ls"})",
                                       "error: json: cannot unmarshal string into field ExecRequest.command of type []string"},
                                  });

  DeployedIngress ingress;
  ASSERT_FALSE(ingress.UnmarshalJSON(R"({"ready":true})"));
  // Getters return a zero value for absent members, so only the Has methods tell a missing port
  // from port 0.
  EXPECT_FALSE(ingress.HasUrl() || ingress.HasHost() || ingress.HasPort());
  EXPECT_EQ(ingress.GetPort(), 0);
}

// Required members are written even when never set, so a new ExecRequest sends "command":null.
// Optional ones appear once set, whatever their value: tty false is written, because setting it
// differs from leaving it out. PortForwardRequest has only an optional port and starts as "{}".
TEST(DeployedComponentRecords, RequestBodies) {
  ExecRequest exec;
  EXPECT_EQ(exec.MarshalJSON().value, R"({"command":null})");
  exec.SetCommand({"ls", "-l"});
  EXPECT_EQ(exec.MarshalJSON().value, R"({"command":["ls","-l"]})");
  exec.SetTty(false);
  EXPECT_EQ(exec.MarshalJSON().value, R"({"command":["ls","-l"],"tty":false})");

  PortForwardRequest forward;
  EXPECT_EQ(forward.MarshalJSON().value, "{}");
  forward.SetPort(8080);
  EXPECT_EQ(forward.MarshalJSON().value, R"({"port":8080})");
}

// The setters are called out of order on purpose, as the output must be sorted by member name
// anyway. Times keep the offset and fraction they were parsed with: 04:00:00+01:00 is not
// rewritten as 03:00:00Z, and .5 is not padded.
TEST(DeployedComponentRecords, SchedulingStatusWritesRunTimesAsText) {
  DeployedSchedulingStatus schedule;
  EXPECT_FALSE(schedule.HasLastRun() || schedule.HasNextRun());
  // An unset time reads as the zero timestamp, not as an error.
  EXPECT_TRUE(schedule.GetLastRun().IsZero());
  schedule.SetTimezone("Europe/Berlin");
  schedule.SetSuspended(true);
  schedule.SetNextRun(Timestamp::Parse("2026-01-02T04:00:00+01:00").value);
  schedule.SetLastRun(Timestamp::Parse("2026-01-01T03:00:00.5Z").value);
  schedule.SetConfig("0 3 * * *");
  EXPECT_EQ(schedule.MarshalJSON().value,
            R"({"config":"0 3 * * *","last-run":"2026-01-01T03:00:00.5Z","next-run":"2026-01-02T04:00:00+01:00",)"
            R"("suspended":true,"timezone":"Europe/Berlin"})");
  EXPECT_TRUE(schedule.HasLastRun() && schedule.HasNextRun());
}

TEST(DeployedComponentRecords, FailedDecodingLeavesTheStatusAsItWas) {
  DeployedComponentStatus status;
  ASSERT_FALSE(status.UnmarshalJSON(R"({"name":"a","status":"deployed","instances":[{"status":"running"}]})"));
  const DeployedComponentStatus before = status;
  // The new name and status are valid, and only the instance lacks its required status. A decoder
  // that stored members as it went would leave name "b" behind, so the result may be taken over
  // only once the whole input has been accepted.
  EXPECT_TRUE(status.UnmarshalJSON(R"({"name":"b","status":"failed","instances":[{"build":"b"}]})"));
  EXPECT_EQ(status, before);
  ASSERT_EQ(status.GetInstances().size(), 1u);
  // Spells out that the nested list survived too, independently of the record's own equality
  // operator.
  EXPECT_EQ(status.GetInstances()[0].GetStatus(), "running");
}

}  // namespace
}  // namespace vandrel
