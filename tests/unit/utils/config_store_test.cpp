/*
 * Drives ConfigStore with real config.json files and a fake environment, to pin where a value is
 * looked up and what a save writes back. Lookups try run-only values, then values set for the run,
 * the environment, the file and last the defaults. Saves leave out run-only values and those known
 * only from the environment. The table tests describe a store's history as a Given, which
 * makeStore replays in a fresh folder for each row. The later tests change the file behind the
 * store's back to check merging, locking, refusal and re-reading.
 */
#include "utils/settings/config_store.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_env.hpp"
#include "support/temp_dir.hpp"
#include "utils/settings/file_lock.hpp"

namespace {

using nlohmann::json;
using support::ReadText;
using support::TempDir;
using support::WriteText;

// What a run has done to the store before the check.
struct Given {
  std::optional<std::string> file = {};  // content of config.json; nullopt: no file
  // A variable's name is the dotted key in upper case, such as CONFIGS.DEFAULT.ENDPOINT, and an
  // empty value counts as unset.
  std::map<std::string, std::string> env = {};
  // A list rather than a map because the order of the Set calls matters: a leaf set after a map
  // goes into it, while a map set after a leaf replaces it.
  std::vector<std::pair<std::string, json>> run = {};
  // Seen by lookups ahead of everything else but kept out of the saved file.
  std::vector<std::pair<std::string, std::string>> runOnly = {};
  bool defaults = false;  // the three defaults of start-up
};

// The store goes on using config.json inside `dir` for later saves and re-reads, so `dir` must
// outlive it.
std::unique_ptr<utils::ConfigStore> makeStore(const TempDir& dir, const Given& setup) {
  std::string path = dir / "config.json";
  if (setup.file) WriteText(path, *setup.file);
  auto store = std::make_unique<utils::ConfigStore>(support::FakeEnv(setup.env));
  store->Load(path);
  for (const auto& [key, value] : setup.run) store->Set(key, value);
  for (const auto& [key, value] : setup.runOnly) store->SetRunOnly(key, value);
  if (setup.defaults) {
    store->SetDefault("author", "Oxbrenna GmbH");
    store->SetDefault("oidc_id", "vandrel-cli");
    store->SetDefault("active_config", "default");
  }
  return store;
}

// Runs `check` on a store made from each case's setup.
template <class Case, class Check>
void eachCase(const std::vector<Case>& cases, Check check) {
  // Any Case type will do as long as it has `name` and `setup` members.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the store, so the folder is removed only after the store is destroyed.
    TempDir dir;
    auto store = makeStore(dir, c.setup);
    check(c, *store, dir);
  }
}

TEST(ConfigStore, LookupOrderAndKeys) {
  struct Case {
    const char* name;
    Given setup;
    std::string key;
    std::string want;
  };
  // Here active_config holds the name of its source, as it does in the environment and run rows,
  // so a wrong result shows which source won.
  const std::string file = R"({"active_config":"file","configs":{"default":{"endpoint":"from-file"}}})";
  // Names are folded to lower case on both sides, and a dotted member name in the file is the same
  // key as the nested form. Scalars come back as text, 3600 as "3600", while an object gives "".
  // The last row is the key that results when active_config is still empty: its blank middle part
  // must match nothing, although the file has "p1" under default.
  std::vector<Case> cases = {
      {"default only", {.file = "{}", .defaults = true}, "active_config", "default"},
      {"file beats default", {.file = file, .defaults = true}, "active_config", "file"},
      {"env beats file", {.file = file, .env = {{"ACTIVE_CONFIG", "env"}}, .defaults = true}, "active_config", "env"},
      {"empty env does not count", {.file = file, .env = {{"ACTIVE_CONFIG", ""}}}, "active_config", "file"},
      {"run beats env",
       {.file = file, .env = {{"ACTIVE_CONFIG", "env"}}, .run = {{"active_config", "run"}}},
       "active_config",
       "run"},
      {"run-only beats run",
       {.file = file, .run = {{"token.token_type", "Bearer"}}, .runOnly = {{"token.token_type", "access-key"}}},
       "token.token_type",
       "access-key"},
      {"absent key", {.file = file}, "token.id_token", ""},
      {"dotted key is nested", {.file = file}, "configs.default.endpoint", "from-file"},
      {"dotted env name",
       {.file = file, .env = {{"CONFIGS.DEFAULT.ENDPOINT", "from-env"}}},
       "configs.default.endpoint",
       "from-env"},
      {"lookup ignores case", {.file = file}, "Configs.DEFAULT.Endpoint", "from-file"},
      {"file names are folded", {.file = R"({"Configs":{"Prod":{"EndPoint":"e"}}})"}, "configs.prod.endpoint", "e"},
      {"dotted member name in the file", {.file = R"({"configs.prod.endpoint":"e"})"}, "configs.prod.endpoint", "e"},
      {"number as text", {.file = R"({"token":{"expires_in":3600}})"}, "token.expires_in", "3600"},
      {"boolean as text", {.file = R"({"flag":true})"}, "flag", "true"},
      {"object as text is empty", {.file = file}, "configs", ""},
      {"empty active_config before defaults",
       {.file = R"({"configs":{"default":{"default_project":"p1"}}})"},
       "configs..default_project",
       ""},
  };
  eachCase(cases,
           [](const auto& c, utils::ConfigStore& store, const TempDir&) { EXPECT_EQ(store.GetString(c.key), c.want); });
}

TEST(ConfigStore, MapLookup) {
  struct Case {
    const char* name;
    Given setup;
    std::string key;
    json want;
  };
  const std::string file = R"({"configs":{"old":{"endpoint":"o"},"prod":{"endpoint":"p","default_project":"shop"}}})";
  // The environment changes members that the file or the run already has but adds none:
  // CONFIGS.PROD.ENDPOINT turns "p" into "env", while CONFIGS.NEW.ENDPOINT brings no "new" entry,
  // since the name alone does not make a configuration. A leaf set for the run joins the file's
  // entries, but a whole map set for the run hides them, so "old" and the file's "prod" are gone
  // in the last row. An absent key or a value of another type yields an empty object.
  std::vector<Case> cases = {
      {"absent", {.file = "{}"}, "configs", json::object()},
      {"absent name", {.file = file}, "configs.nope", json::object()},
      {"not an object", {.file = R"({"configs":"x"})"}, "configs", json::object()},
      {"from the file", {.file = file}, "configs.prod", {{"endpoint", "p"}, {"default_project", "shop"}}},
      {"a run value and the environment apply to its members",
       {.file = file,
        .env = {{"CONFIGS.PROD.ENDPOINT", "env"}, {"CONFIGS.NEW.ENDPOINT", "env-only"}},
        .run = {{"configs.default.endpoint", "d"}}},
       "configs",
       {{"default", {{"endpoint", "d"}}},
        {"old", {{"endpoint", "o"}}},
        {"prod", {{"endpoint", "env"}, {"default_project", "shop"}}}}},
      {"a map set for the run replaces the file's",
       {.file = file, .run = {{"configs", {{"Prod", {{"endpoint", "run"}}}}}}},
       "configs",
       {{"prod", {{"endpoint", "run"}}}}},
  };
  eachCase(cases,
           [](const auto& c, utils::ConfigStore& store, const TempDir&) { EXPECT_EQ(store.GetMap(c.key), c.want); });
}

TEST(ConfigStore, IsSet) {
  struct Case {
    const char* name;
    Given setup;
    std::string key;
    bool want;
  };
  // A key counts as set when something lies below it, so a run-only token.access_token makes
  // "token" set. Null in the file and an empty variable both count as absent. An empty map set for
  // the run still hides the file's entries, which makes configs.old unset.
  std::vector<Case> cases = {
      {"absent", {.file = "{}"}, "project", false},
      {"set for the run", {.file = "{}", .run = {{"project", "p"}}}, "project", true},
      {"environment", {.file = "{}", .env = {{"PROJECT", "zzz"}}}, "project", true},
      {"empty environment", {.file = "{}", .env = {{"PROJECT", ""}}}, "project", false},
      {"top-level file key", {.file = R"({"project":"p"})"}, "project", true},
      {"null in the file", {.file = R"({"project":null})"}, "project", false},
      {"default", {.file = "{}", .defaults = true}, "author", true},
      {"run-only", {.file = "{}", .runOnly = {{"token.access_token", "k:s"}}}, "token", true},
      {"hidden by a map set for the run",
       {.file = R"({"configs":{"old":{"endpoint":"o"}}})", .run = {{"configs", json::object()}}},
       "configs.old",
       false},
  };
  eachCase(cases,
           [](const auto& c, utils::ConfigStore& store, const TempDir&) { EXPECT_EQ(store.IsSet(c.key), c.want); });
}

// Nulls vanish as object members but stay inside arrays, where dropping one would shift the rest.
// An object left with nothing by this goes too, as "o" does, while "e", empty from the start, is
// kept. When "Prod" and "prod" fold into one name they are merged member by member: endpoint ends
// as "b" and default_project "x" survives.
TEST(ConfigStore, WriteStoresWhatTheRunKnows) {
  struct Case {
    const char* name;
    Given setup;
    json want;
  };
  // Must match the three SetDefault calls in makeStore.
  const json defaults = {{"active_config", "default"}, {"author", "Oxbrenna GmbH"}, {"oidc_id", "vandrel-cli"}};
  // Lays `extra` over the defaults, so {"active_config", "x"} replaces "default". merge_patch
  // treats a null as a removal, so `extra` must not contain one unless that is wanted.
  auto with = [&](json extra) {
    json all = defaults;
    all.merge_patch(extra);
    return all;
  };
  const std::string tokens = R"({"token":{"token_type":"Bearer","access_token":"T","refresh_token":"R"}})";
  // A value set for the run that equals the environment's is taken as having come from there and
  // is not saved. In the row that sets a map back, default.endpoint "X" therefore gives way to the
  // file's "E", and new.endpoint "N" is dropped because the file has none, while default_project
  // "p" is written. An active_config of "test" differs from the environment's "prod", so it is
  // saved. Without this rule, reading a map and setting it back would make a temporary override
  // permanent.
  std::vector<Case> cases = {
      {"defaults are written", {.file = "{}", .defaults = true}, defaults},
      {"a key in the file keeps its value over the environment's",
       {.file = R"({"configs":{"default":{"endpoint":"E"}}})",
        .env = {{"CONFIGS.DEFAULT.ENDPOINT", "X"}},
        .defaults = true},
       with({{"configs", {{"default", {{"endpoint", "E"}}}}}})},
      {"a default keeps its value over the environment's",
       {.file = "{}", .env = {{"ACTIVE_CONFIG", "prod"}}, .defaults = true},
       defaults},
      {"a map read with the environment and set back keeps the file's values",
       {.file = R"({"configs":{"default":{"endpoint":"E"}}})",
        .env = {{"CONFIGS.DEFAULT.ENDPOINT", "X"}, {"CONFIGS.NEW.ENDPOINT", "N"}},
        .run = {{"configs", {{"default", {{"endpoint", "X"}}}, {"new", {{"endpoint", "N"}, {"default_project", "p"}}}}}}},
       {{"configs", {{"default", {{"endpoint", "E"}}}, {"new", {{"default_project", "p"}}}}}}},
      {"a value set for the run over the environment's is written",
       {.file = "{}", .env = {{"ACTIVE_CONFIG", "prod"}}, .run = {{"active_config", "test"}}},
       {{"active_config", "test"}}},
      {"an environment-only key is not written",
       {.file = "{}", .env = {{"CONFIGS.DEFAULT.ENDPOINT", "X"}, {"TOKEN.ID_TOKEN", "I"}}, .defaults = true},
       defaults},
      {"run-only values keep the stored tokens",
       {.file = tokens,
        .runOnly = {{"token.token_type", "access-key"}, {"token.access_token", "k:s"}},
        .defaults = true},
       with(json::parse(tokens))},
      {"run-only values without stored tokens leave them out",
       {.file = "{}",
        .run = {{"active_config", "x"}},
        .runOnly = {{"token.token_type", "access-key"}, {"token.access_token", "k:s"}},
        .defaults = true},
       with({{"active_config", "x"}})},
      {"unknown values keep their types and nulls are dropped",
       {.file = R"({"zz":{"b":true,"n":3,"f":1.5,"l":[1,"x",null],"o":{"k":null},"e":{}},"gone":null})"},
       {{"zz", {{"b", true}, {"n", 3}, {"f", 1.5}, {"l", {1, "x", nullptr}}, {"e", json::object()}}}}},
      {"a number set for the run stays a number",
       {.file = "{}", .run = {{"token.expires_in", 3600}}},
       {{"token", {{"expires_in", 3600}}}}},
      {"a map set for the run hides the file's keys below it",
       {.file = R"({"configs":{"old":{"endpoint":"o","default_project":"p"},"prod":{"endpoint":"p"}}})",
        .env = {{"CONFIGS.OLD.ENDPOINT", "env"}},
        .run = {{"configs", {{"prod", {{"endpoint", "p"}}}}}}},
       {{"configs", {{"prod", {{"endpoint", "p"}}}}}}},
      {"an empty map set for the run is written empty",
       {.file = R"({"configs":{"old":{"endpoint":"o"}}})", .run = {{"configs", json::object()}}},
       {{"configs", json::object()}}},
      {"a leaf set for the run keeps its siblings",
       {.file = R"({"configs":{"prod":{"endpoint":"p"}}})", .run = {{"configs.default.endpoint", "d"}}},
       {{"configs", {{"default", {{"endpoint", "d"}}}, {"prod", {{"endpoint", "p"}}}}}}},
      {"a leaf set after a map goes into the map",
       {.file = R"({"configs":{"old":{"endpoint":"o"}}})",
        .run = {{"configs", {{"prod", {{"endpoint", "p"}}}}}, {"configs.prod.default_project", "shop"}}},
       {{"configs", {{"prod", {{"endpoint", "p"}, {"default_project", "shop"}}}}}}},
      {"a map set after a leaf replaces it",
       {.file = "{}", .run = {{"configs.old.endpoint", "o"}, {"configs", {{"prod", {{"endpoint", "p"}}}}}}},
       {{"configs", {{"prod", {{"endpoint", "p"}}}}}}},
      {"names of a map set for the run are lower-cased",
       {.file = "{}", .run = {{"Configs", {{"Prod", {{"EndPoint", "p"}}}}}}},
       {{"configs", {{"prod", {{"endpoint", "p"}}}}}}},
      {"names differing in case collapse",
       {.file = R"({"configs":{"Prod":{"endpoint":"a","default_project":"x"},"prod":{"endpoint":"b"}}})"},
       {{"configs", {{"prod", {{"endpoint", "b"}, {"default_project", "x"}}}}}}},
  };
  eachCase(cases, [](const auto& c, utils::ConfigStore& store, const TempDir& dir) {
    // A failed ASSERT returns from this lambda only, so the remaining rows still run.
    ASSERT_FALSE(store.Write());
    EXPECT_EQ(json::parse(ReadText(dir / "config.json")), c.want);
  });
}

TEST(ConfigStore, WrittenLayout) {
  TempDir dir;
  auto store = makeStore(dir, {.file = R"({"z":1,"configs":{"b":{"endpoint":"e"},"a":{"endpoint":"e"}}})"});
  store->Set("author", "me");
  ASSERT_FALSE(store->Write());
  // Compared as text, not parsed, because the layout itself is under test: sorted keys, an indent
  // of two and a final newline. The input has z before configs and b before a, so the order cannot
  // come from the file.
  EXPECT_EQ(ReadText(dir / "config.json"), R"({
  "author": "me",
  "configs": {
    "a": {
      "endpoint": "e"
    },
    "b": {
      "endpoint": "e"
    }
  },
  "z": 1
}
)");
}

// A save applies the run's own changes to what is on disk at that moment, not to what Load saw. In
// the first row "b" is added, "c" from the other process survives, and the refresh token stays
// "renewed" instead of falling back to "old".
TEST(ConfigStore, AWriteKeepsWhatAnotherProcessWroteMeanwhile) {
  struct Case {
    const char* name;
    // A null value asks for removal: configs.a set to nullptr is left out of the result although
    // the file on disk still has it.
    std::vector<std::pair<std::string, json>> run;
    json want;
  } cases[] = {
      {"a key set for the run", {{"configs.b.endpoint", "B"}},
       {{"configs", {{"a", {{"endpoint", "A"}}}, {"b", {{"endpoint", "B"}}}, {"c", {{"endpoint", "C"}}}}},
        {"token", {{"refresh_token", "renewed"}}}}},
      {"a configuration removed", {{"configs.a", nullptr}},
       {{"configs", {{"c", {{"endpoint", "C"}}}}}, {"token", {{"refresh_token", "renewed"}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto store = makeStore(dir, {.file = R"({"configs":{"a":{"endpoint":"A"}},"token":{"refresh_token":"old"}})"});
    // Another process renews and adds a configuration after this one has read the file.
    WriteText(dir / "config.json", R"({"configs":{"a":{"endpoint":"A"},"c":{"endpoint":"C"}},
                                       "token":{"refresh_token":"renewed"}})");
    for (const auto& [key, value] : c.run) store->Set(key, value);
    ASSERT_FALSE(store->Write());
    EXPECT_EQ(json::parse(ReadText(dir / "config.json")), c.want);
    // The save also updates the store's own view of the file, so this process does not go on with
    // the replaced token.
    EXPECT_EQ(store->FileString("token.refresh_token"), "renewed");
  }
}

TEST(ConfigStore, AWriteWaitsForTheLockBesideTheFile) {
  TempDir dir;
  auto store = makeStore(dir, {.file = "{}"});
  // Both holders live in one process here, so the lock has to keep out a second taker in the same
  // process too.
  utils::FileLockResult held = utils::LockFile(utils::ConfigLockPath(dir / "config.json"), std::chrono::seconds(1));
  ASSERT_FALSE(held.err) << held.err.Message();
  store->Set("author", "me");
  // Write blocks until the lock is free, so it needs a thread of its own while this one holds the
  // lock.
  std::thread writer([&] { EXPECT_FALSE(store->Write()); });
  // Long enough for a writer that ignored the lock to have changed the file by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // EXPECT, not ASSERT: an early return would destroy a thread that is still joinable, which ends
  // the whole program.
  EXPECT_EQ(ReadText(dir / "config.json"), "{}") << "written without the lock";
  // Assigning an empty FileLock gives up the held one and lets the writer go on.
  held.lock = utils::FileLock();
  writer.join();
  EXPECT_EQ(json::parse(ReadText(dir / "config.json")), json({{"author", "me"}}));
}

TEST(ConfigStore, UnreadableFileIsNeverWritten) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
  };
  // An empty file is unreadable too, not an empty configuration, and so is valid JSON whose top
  // level is not an object.
  std::vector<Case> cases = {
      {"not JSON", [](const std::string& p) { WriteText(p, "{not json"); }},
      {"empty", [](const std::string& p) { WriteText(p, ""); }},
      {"not an object", [](const std::string& p) { WriteText(p, "[1,2]"); }},
      {"a folder", [](const std::string& p) { std::filesystem::create_directories(p + "/inner"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir / "config.json";
    c.make(path);
    // The type is recorded beside the bytes because a folder has no text of its own to compare.
    auto before = std::filesystem::symlink_status(path).type();
    std::string bytes = ReadText(path);

    utils::ConfigStore store([](const std::string&) { return std::string(); });
    auto loaded = store.Load(path);
    EXPECT_EQ(loaded.state, utils::ConfigFileState::Unreadable);
    EXPECT_TRUE(loaded.err);
    store.SetDefault("author", "Oxbrenna GmbH");
    store.Set("configs", {{"prod", {{"endpoint", "e"}}}});
    // The refusal must last: a first failed save may not clear the state that makes the second one
    // fail.
    for (int i = 0; i < 2; ++i) {
      vandrel::Error err = store.Write();
      ASSERT_TRUE(err);
      EXPECT_NE(err.Message().find("refusing to overwrite"), std::string::npos) << err.Message();
    }
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), before);
    EXPECT_EQ(ReadText(path), bytes);
    // The iterator does not descend, so the folder row counts as one entry too. A refused save
    // leaves neither a lock nor a temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  }
}

TEST(ConfigStore, FailedWriteIsReturned) {
  TempDir dir;
  auto store = makeStore(dir, {.file = R"({"a":"1"})"});
  // Load succeeded, so the store is willing to save. Putting a folder that is not empty in the
  // file's place makes the replacing itself fail.
  std::filesystem::remove(dir / "config.json");
  std::filesystem::create_directories(dir / "config.json/inner");
  vandrel::Error err = store->Write();
  ASSERT_TRUE(err);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "config.json/inner"));
  // The two entries are the folder config.json and the lock beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2) << "temporary file left behind";

  // With the parent folder gone there is no place for a lock or a temporary file, and that failure
  // must be returned as well.
  std::filesystem::remove_all(dir.Path());
  EXPECT_TRUE(store->Write()) << "folder gone";
}

TEST(ConfigStore, ReadFromDisk) {
  TempDir dir;
  // The environment supplies the refresh token to show that a re-read swaps only the file's
  // values: "r" becomes "r2" on disk, yet the lookup still gives "env".
  auto store = makeStore(dir, {.file = R"({"token":{"access_token":"old","refresh_token":"r"}})",
                               .env = {{"TOKEN.REFRESH_TOKEN", "env"}}});
  WriteText(dir / "config.json", R"({"token":{"access_token":"new","refresh_token":"r2"}})");
  EXPECT_EQ(store->GetString("token.access_token"), "old") << "nothing re-reads by itself";
  ASSERT_FALSE(store->ReadFromDisk());
  EXPECT_EQ(store->GetString("token.access_token"), "new");
  EXPECT_EQ(store->GetString("token.refresh_token"), "env");

  // Stands for a file caught half written; the values read before must stay usable.
  WriteText(dir / "config.json", "{half");
  EXPECT_TRUE(store->ReadFromDisk());
  EXPECT_EQ(store->GetString("token.access_token"), "new") << "a failed re-read keeps what was read";
  std::filesystem::remove(dir / "config.json");
  // A file that has disappeared is an error for a re-read, not an empty configuration.
  EXPECT_TRUE(store->ReadFromDisk());
}

}  // namespace
