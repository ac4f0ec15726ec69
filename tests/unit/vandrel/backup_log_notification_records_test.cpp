// The backup, log and notification records.
#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "vandrel/model_backup.hpp"
#include "vandrel/model_create_backup_request.hpp"
#include "vandrel/model_log_result.hpp"
#include "vandrel/model_notifications.hpp"

namespace vandrel {
namespace {

using record_test::Missing;
using record_test::Reencode;
using record_test::RunTable;

TEST(BackupLogNotificationRecords, FullFixturesRoundTrip) {
  // The empty restore_size and the false ready are present values. A writer that dropped empty
  // fields would lose them.
  record_test::ExpectFullRoundTrip<Backup>(R"({
    "name": "bk-1", "display_name": "nightly", "backup_ts": "2026-01-02T03:04:05.123+02:00", "release": "r3",
    "components": [{"name": "db", "storages": [{"name": "data", "restore_size": "10Gi", "ready": true},
                                               {"name": "wal", "restore_size": "", "ready": false}]}]
  })");
  record_test::ExpectFullRoundTrip<CreateBackupRequest>(R"({"display_name": "before upgrade"})");
  // The times vary in offset and in fraction, down to one nanosecond, and the log text holds
  // characters that some JSON writers escape.
  record_test::ExpectFullRoundTrip<LogResult>(R"({
    "total": 2,
    "entries": [{"timestamp": "2026-01-02T03:04:05.000000001Z", "log": "started", "component": "api", "build": "b7"}],
    "logs": [{"timestamp": "2026-01-02T03:04:06-05:00", "log": "<ok> & done", "component": "web", "build": "b8"}]
  })");
  // The context is free-form, so the fixture nests an object, a list, a fraction, a null and a
  // string in it.
  record_test::ExpectFullRoundTrip<Notifications>(R"({
    "total": 1,
    "entries": [{"type": "error", "code": "B12", "message": "build failed", "timestamp": "2026-01-02T03:04:05Z",
                 "context": {"build": "b7", "attempt": 2, "detail": {"lines": [1.5, null, "x"]}}}]
  })");
}

TEST(BackupLogNotificationRecords, Notification) {
  const std::string time = R"("timestamp":"2026-01-02T03:04:05Z")";
  // Left without its closing brace, so that each row can either close it or append a context
  // first.
  const std::string full = R"({"type":"ok","code":"B1","message":"m",)" + time;
  // Each row pairs an input with the JSON written back, or with the error text. When several
  // properties are missing the first one checked is named: the second row lacks both type and
  // timestamp and reports type. The context is optional: null is dropped like an absent one, while
  // {} is kept. Keys are written in alphabetical order, inside the context too, so "b" before "a"
  // comes back as "a", "b".
  RunTable(Reencode<Notification>,
           {
               {R"({"type":"ok","message":"m",)" + time + "}", Missing("code")},
               {R"({"code":"B1","message":"m"})", Missing("type")},
               {R"({"type":"ok","code":"B1",)" + time + "}", Missing("message")},
               {R"({"type":"ok","code":"B1","message":"m"})", Missing("timestamp")},
               // A plain required time: null keeps the zero time, which is written like any other.
               {R"({"type":"ok","code":"B1","message":"m","timestamp":null})",
                R"({"code":"B1","message":"m","timestamp":"0001-01-01T00:00:00Z","type":"ok"})"},
               {full + "}", R"({"code":"B1","message":"m",)" + time + R"(,"type":"ok"})"},
               {full + R"(,"context":null})", R"({"code":"B1","message":"m",)" + time + R"(,"type":"ok"})"},
               {full + R"(,"context":{}})", R"({"code":"B1","context":{},"message":"m",)" + time + R"(,"type":"ok"})"},
               {full + R"(,"context":{"n":10,"o":{"b":[true],"a":0.5}}})",
                R"({"code":"B1","context":{"n":10,"o":{"a":0.5,"b":[true]}},"message":"m",)" + time + R"(,"type":"ok"})"},
               {full + R"(,"context":[]})",
                "error: json: cannot unmarshal array into field Notification.context of type map[string]any value"},
           });
  // Writing does not ask whether the required properties were ever set; a fresh record writes them
  // with their zero values.
  EXPECT_EQ(Notification().MarshalJSON().value,
            R"({"code":"","message":"","timestamp":"0001-01-01T00:00:00Z","type":""})");
}

TEST(BackupLogNotificationRecords, Pages) {
  const std::string good = R"({"type":"ok","code":"B1","message":"m","timestamp":"2026-01-02T03:04:05Z"})";
  // Both page properties are optional, and null counts as absent, while an empty list is kept. One
  // bad entry fails the whole page. A null entry is read as an object without properties, so it
  // reports type, the first required one. 2147483647 is the largest total that fits in int32.
  RunTable(Reencode<Notifications>,
           {
               {"{}", "{}"},
               {R"({"total":null,"entries":null})", "{}"},
               {R"({"entries":[)" + good + R"(,{"type":"ok"}]})", Missing("code")},
               {R"({"entries":[null]})", Missing("type")},
               {R"({"total":2147483647,"entries":[]})", R"({"entries":[],"total":2147483647})"},
           });
  // One more than the int32 maximum fails, and so does a fraction; neither is cut to fit. Log
  // entries have no required properties, so here {} and null both come back as {}.
  RunTable(Reencode<LogResult>,
           {
               {R"({"total":2147483648})",
                "error: json: cannot unmarshal number 2147483648 into field LogResult.total of type int32"},
               {R"({"total":1.5})", "error: json: cannot unmarshal number 1.5 into field LogResult.total of type int32"},
               {R"({"entries":[{}],"logs":[null]})", R"({"entries":[{}],"logs":[{}]})"},
               // An optional time that does not read is left out; the page stands.
               {R"({"entries":[{"timestamp":"soon"}]})", R"({"entries":[{}]})"},
           });

  LogResult empty;
  ASSERT_FALSE(empty.UnmarshalJSON("{}"));
  // Getters of unset properties return a zero or an empty list, so only the Has methods tell unset
  // from empty.
  EXPECT_EQ(empty.GetTotal(), 0);
  EXPECT_FALSE(empty.HasEntries());
  EXPECT_TRUE(empty.GetEntries().empty());
}

TEST(BackupLogNotificationRecords, Backups) {
  // Required means the property must be present, not that it has a value: null passes and is
  // written as an empty string.
  RunTable(Reencode<CreateBackupRequest>, {
                                              {"{}", Missing("display_name")},
                                              {R"({"display_name":null})", R"({"display_name":""})"},
                                          });
  EXPECT_EQ(CreateBackupRequest().MarshalJSON().value, R"({"display_name":""})");

  // A backup list: each element through its own rules, null ones included.
  EXPECT_EQ(Reencode<std::vector<Backup>>(R"([{"name":"b","components":[{"storages":[null]}]},null])"),
            R"([{"components":[{"storages":[{}]}],"name":"b"},{}])");
  // The error names the innermost record and field, and a single wrong value deep down fails the
  // whole list.
  EXPECT_EQ(Reencode<std::vector<Backup>>(R"([{"components":[{"storages":[{"ready":"yes"}]}]}])"),
            "error: json: cannot unmarshal string into field BackupStorage.ready of type bool");

  Backup backup;
  ASSERT_FALSE(backup.UnmarshalJSON(R"({"name":"b","components":[{"name":"db","storages":[]},{"name":"x"}]})"));
  EXPECT_FALSE(backup.HasBackupTs());
  // The getter of an unset time returns the zero time, so it can be called without asking
  // HasBackupTs() first.
  EXPECT_TRUE(backup.GetBackupTs().IsZero());
  // Has to stop the test on a mismatch, because the lines below index both components.
  ASSERT_EQ(backup.GetComponents().size(), 2u);
  // An empty storage list is told apart from none.
  EXPECT_TRUE(backup.GetComponents()[0].HasStorages());
  EXPECT_FALSE(backup.GetComponents()[1].HasStorages());

  BackupStorage storage;
  ASSERT_FALSE(storage.UnmarshalJSON("{}"));
  // GetReady() gives false both for an unset flag and for a stored false; HasReady() is what
  // separates them.
  EXPECT_FALSE(storage.GetReady());
  EXPECT_FALSE(storage.HasReady());

  Backup bare;
  ASSERT_FALSE(bare.UnmarshalJSON(R"({"name":"b"})"));
  // The counterpart of the empty storage list above: components that were never sent are reported
  // as unset.
  EXPECT_FALSE(bare.HasComponents());
  EXPECT_EQ(Backup().GetName(), "");
}

}  // namespace
}  // namespace vandrel
