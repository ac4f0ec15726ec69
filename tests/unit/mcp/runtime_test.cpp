// The MCP runtime against the fake platform: start-up, the credentials on the wire, and what a
// 401 leads to for each form of credentials.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "internal/version/version.hpp"
#include "mcp/auth_transport.hpp"
#include "mcp/runtime.hpp"
#include "mcp/token_source.hpp"
#include "support/capture_output.hpp"
#include "support/fake_env.hpp"
#include "support/fake_oidc.hpp"
#include "support/read_only_dir.hpp"
#include "support/temp_dir.hpp"
#include "vandrel/json_reader.hpp"

namespace {

using support::Answer;
using support::RecordedRequest;
using testing::HasSubstr;
using testing::StartsWith;

// Path of the request that Whoami sends. Counting the requests recorded here shows how often one
// call went out: two mean that it was refused and then repeated.
constexpr const char* kUserPath = "/v1/users/_";
// Path of the token exchange. An empty On(kTokenPath) proves that no refresh token was spent,
// which is how the tests tell credentials read from the file from renewed ones.
constexpr const char* kTokenPath = "/v1/oidc/token";
constexpr const char* kUser = R"({"uid":"u1","name":"User One"})";

// Fixture that keeps a fake platform, a configuration file in a temporary folder and the store
// loaded from it. A test loads the credentials, sets how the platform answers, makes a runtime and
// calls Whoami, then looks at the recorded requests and at the file. Set the file up before Make:
// what is rewritten afterwards plays the part of another process.
class Runtime : public testing::Test {
 protected:
  void SetUp() override { platform.Start(); }
  void TearDown() override { platform.Stop(); }

  // config.json with this endpoint and token, loaded into a fresh store seeing only `env`.
  void Load(const std::string& endpoint, const nlohmann::json& token, std::map<std::string, std::string> env = {}) {
    nlohmann::json file = {{"active_config", "default"}, {"configs", {{"default", {{"endpoint", endpoint}}}}}};
    // A null token leaves the section out of the file altogether, which is how the tests express a
    // profile without a login.
    if (!token.is_null()) file["token"] = token;
    support::WriteText(path, file.dump(2));
    // emplace destroys the store of an earlier Load, so tests that load in a loop make a new
    // runtime after each Load.
    store.emplace(support::FakeEnv(std::move(env)));
    ASSERT_FALSE(store->Load(path).err);
    // This value comes back as client_id in the body of the token request, so a change here must
    // be made in the expected body too.
    store->SetDefault("oidc_id", "vandrel-cli");
    store->SetDefault("active_config", "default");
  }
  void LoadSession(const std::string& access, const std::string& refresh) {
    // The fake has to know the refresh token before the runtime offers it in an exchange.
    oidc.AcceptRefreshToken(refresh);
    Load(oidc.Endpoint(), {{"token_type", "Bearer"}, {"access_token", access}, {"refresh_token", refresh}});
  }
  // With an empty key the runtime takes its credentials from the store; any other key is pinned
  // and wins over them. The check is an EXPECT because the ASSERT macros do not compile in a
  // function that returns a value.
  std::shared_ptr<mcp::Runtime> Make(const std::string& key = "") {
    vandrel::Result<std::shared_ptr<mcp::Runtime>> made = mcp::NewRuntime(key, *store);
    EXPECT_FALSE(made.err) << made.err.Message();
    return made.value;
  }
  // Goes through the runtime's own client, so adding the header, renewing and repeating the call
  // all happen inside this one call. The user is dropped; the tests look at the error and the
  // recorded requests.
  static vandrel::Error Whoami(const mcp::Runtime& runtime) {
    return runtime.Client()->DefaultAPI.UsersGet(vandrel::Context()).Execute().err;
  }
  // The user for any token but `refused`, which gets 401.
  void RefuseToken(const std::string& refused) {
    // The token is captured by copy because the handler runs long after this function has
    // returned. The comparison is with the whole header value, scheme included, as in "Bearer A1".
    platform.Handle("GET", kUserPath, [refused](const RecordedRequest& r) {
      return r.Header("Authorization") == refused ? Answer::Json(401, "") : Answer::Json(200, kUser);
    });
  }
  // Returns copies in the order of arrival, so an index taken before a call still marks the same
  // request afterwards.
  std::vector<RecordedRequest> On(const std::string& p) const {
    std::vector<RecordedRequest> out;
    for (const auto& r : platform.Requests()) {
      if (r.path == p) out.push_back(r);
    }
    return out;
  }
  // Reads the disk, not the store, so the tests see what was really written.
  nlohmann::json File() const { return vandrel::ParseJson(support::ReadText(path)).value; }
  // Changes one token key on disk and leaves the others, without telling the store or the runtime.
  // Replacing a whole session therefore takes two calls, one for access_token and one for
  // refresh_token.
  void RewriteToken(const std::string& key, const std::string& value) {
    nlohmann::json file = File();
    file["token"][key] = value;
    support::WriteText(path, file.dump(2));
  }

  // The order of these members matters: oidc is built on platform and path on dir, and they are
  // destroyed from the bottom up.
  support::FakePlatform platform;
  support::FakeOidc oidc{platform};
  support::TempDir dir;
  std::string path = dir / "config.json";
  std::optional<utils::ConfigStore> store;
  std::optional<support::ReadOnlyDir> readOnly;  // declared after the folder, so undone before it goes
};

// Each row must fail in NewRuntime itself, before a client exists. The first two rows lack the
// same endpoint but get different advice: without a key the user is told to log in, with one to
// set the endpoint, since a login would not be needed.
TEST_F(Runtime, StartUpErrors) {
  // Makes discovery fail for the row that has just a refresh token. That row is the one that gets
  // as far as the identity provider; with neither an access nor a refresh token the answer is "not
  // logged in".
  oidc.SetDiscoveryAnswer(Answer{404, {}, "not json", {}, ""});
  // The .invalid domain is reserved and does not resolve, so no key could reach a real host from
  // here. The three rows that use it pass the key as an argument, in the file and in the
  // environment, and expect the same refusal for each source.
  const std::string remote = "http://remote.invalid:8080/v1";
  const std::string refusal =
      "refusing to send an access key over plain http to remote.invalid:8080; use an https endpoint (plain http is "
      "only accepted for localhost)";
  struct Case {
    std::string endpoint;
    nlohmann::json token;
    std::map<std::string, std::string> env;
    std::string key;
    std::string err;  // the start of the message
  } cases[] = {
      {"", nullptr, {}, "", "no endpoint configured for the active profile; run `vandrel login` first"},
      {"", nullptr, {}, "k:s", "no endpoint configured for the active profile; set one with `vandrel set cli-config "
                               "--endpoint <url>`"},
      {"http://h:x/v1", nullptr, {}, "k:s", "invalid endpoint \"http://h:x/v1\" for the active profile: parse "},
      {oidc.Endpoint(), {{"token_type", "access-key"}, {"access_token", ""}}, {}, "",
       "access-key credential is empty; re-run with a valid --access-key or `vandrel login`"},
      {oidc.Endpoint(), {{"token_type", "Bearer"}}, {}, "", "not logged in; run `vandrel login` first"},
      {oidc.Endpoint(), {{"refresh_token", "r"}}, {}, "", "failed to reach the identity provider at " + oidc.Endpoint()},
      {remote, nullptr, {}, "k:s", refusal},
      {remote, {{"token_type", "access-key"}, {"access_token", "k:s"}}, {}, "", refusal},
      {remote, nullptr, {{"TOKEN.TOKEN_TYPE", "access-key"}, {"TOKEN.ACCESS_TOKEN", "k:s"}}, "", refusal},
  };
  for (const Case& c : cases) {
    Load(c.endpoint, c.token, c.env);
    vandrel::Result<std::shared_ptr<mcp::Runtime>> made = mcp::NewRuntime(c.key, *store);
    EXPECT_FALSE(made.value) << c.err;
    // Compares the beginning because some messages go on with the detail of a parser or of the
    // connection.
    EXPECT_THAT(made.err.Message(), StartsWith(c.err));
  }
}

TEST_F(Runtime, AnAccessKeyGoesOutAsItIsWithTheServersOwnAgent) {
  platform.Script("GET", kUserPath, Answer::Json(200, kUser));
  // A stored login that must lose against the key given to Make.
  Load(oidc.Endpoint(), {{"token_type", "Bearer"}, {"access_token", "stored"}});
  auto runtime = Make("k:s");
  EXPECT_FALSE(Whoami(*runtime));
  EXPECT_EQ(runtime->AuthMethod(), "access-key");
  EXPECT_EQ(runtime->Endpoint, oidc.Endpoint());
  EXPECT_EQ(runtime->Profile, "default");
  ASSERT_EQ(platform.Requests().size(), 1u);  // no identity provider at all
  RecordedRequest sent = platform.Last();
  // HeaderValues gives every value of the header, so a second Authorization line would fail here,
  // where Header alone might not show it.
  EXPECT_EQ(sent.HeaderValues("Authorization"), std::vector<std::string>{"access-key k:s"});
  EXPECT_EQ(sent.HeaderValues("User-Agent"), std::vector<std::string>{"Vandrel-MCP/" + version::Version()});
}

// The second case stores an empty access token. With a refresh token beside it that is no start-up
// error: the call goes out with a bare "Bearer", is refused and leads to the same renewal as an
// outdated token.
TEST_F(Runtime, ALoginSessionIsRenewedOnceAndTheNewTokensStored) {
  struct Case {
    std::string stored;
    std::string firstSent;
  } cases[] = {{"A1", "Bearer A1"}, {"", "Bearer"}};
  for (const Case& c : cases) {
    LoadSession(c.stored, "R1");
    RefuseToken(c.firstSent);
    nlohmann::json before = File();
    auto runtime = Make();
    // Recorded requests pile up over both cases, so each case counts from where the one before
    // ended: seen is 0 in the first and 2 in the second, after one refused and one repeated call.
    size_t seen = On(kUserPath).size();
    size_t renewals = On(kTokenPath).size();
    EXPECT_FALSE(Whoami(*runtime)) << c.stored;
    EXPECT_EQ(runtime->AuthMethod(), "login");

    auto tokens = On(kTokenPath);
    ASSERT_EQ(tokens.size(), renewals + 1) << c.stored;
    // The parameters are in alphabetical order and compared as text. R1 is right in both cases,
    // since LoadSession writes it again.
    EXPECT_EQ(tokens.back().body, "client_id=vandrel-cli&grant_type=refresh_token&refresh_token=R1");
    EXPECT_EQ(tokens.back().Header("Content-Type"), "application/x-www-form-urlencoded");
    // The exchange names the CLI as its agent, while calls to the API carry "Vandrel-MCP/".
    EXPECT_EQ(tokens.back().Header("User-Agent"), "Vandrel-CLI/" + version::Version());
    auto calls = On(kUserPath);
    ASSERT_EQ(calls.size(), seen + 2) << c.stored;
    EXPECT_EQ(calls[seen].Header("Authorization"), c.firstSent);
    // The repeated call must replace the refused header, not add a second one next to it.
    EXPECT_EQ(calls[seen + 1].HeaderValues("Authorization"),
              std::vector<std::string>{"Bearer " + oidc.LastAccessToken()});

    nlohmann::json after = File();
    EXPECT_EQ(after["token"]["access_token"], oidc.LastAccessToken());
    EXPECT_EQ(after["token"]["refresh_token"], oidc.LastRefreshToken());
    // The loaded file had no id_token; the renewal adds it.
    EXPECT_EQ(after["token"]["id_token"], oidc.LastIdToken());
    // With the token section gone from both, whatever else the write altered or dropped shows up
    // as a difference.
    after.erase("token");
    before.erase("token");
    EXPECT_EQ(after, before) << "only the token keys change";
  }
}

TEST_F(Runtime, AFailedRenewalFallsBackToTheFile) {
  // The provider turns the refresh token down for good, so the file is the one remaining source of
  // a usable session.
  oidc.SetRefreshAnswer(Answer::Json(400, R"({"error":"invalid_grant"})"));
  for (bool rewritten : {true, false}) {
    LoadSession("A1", "R1");
    RefuseToken("Bearer A1");
    auto runtime = Make();
    // Just the access token changes here; the refresh token on disk stays R1. The next test
    // replaces both.
    if (rewritten) RewriteToken("access_token", "A2");
    vandrel::Error err = Whoami(*runtime);
    if (rewritten) {
      EXPECT_FALSE(err) << err.Message();
      EXPECT_EQ(platform.Last().Header("Authorization"), "Bearer A2");
    } else {
      // Is finds the cause inside the wrapping that the client adds around it. Here the file still
      // holds the refused A1, so there is nothing new to repeat the call with.
      EXPECT_TRUE(err.Is(mcp::ErrSessionExpired()));
      EXPECT_THAT(err.Message(), HasSubstr("not logged in or session expired: run `vandrel login`, then retry (the "
                                           "server reloads credentials automatically; restart it only if the "
                                           "endpoint or active profile changed)"));
    }
  }
}

TEST_F(Runtime, AdoptsWhatAnotherProcessRenewedWithoutAnExchange) {
  LoadSession("A1", "R1");
  RefuseToken("Bearer A1");
  auto runtime = Make();
  // Written after Make, so the runtime still has A1 and R1 in memory and first learns of the
  // change when A1 is refused.
  RewriteToken("access_token", "A2");
  RewriteToken("refresh_token", "R2");
  EXPECT_FALSE(Whoami(*runtime));
  // The file is read before the provider is asked. Exchanging R1 here would spend a token that the
  // other process has already replaced.
  EXPECT_TRUE(On(kTokenPath).empty());
  EXPECT_EQ(platform.Last().Header("Authorization"), "Bearer A2");
}

TEST_F(Runtime, APinnedKeyRefusedFailsAtOnce) {
  platform.Script("GET", kUserPath, Answer::Json(401, ""));
  // The stored session could be renewed, so the test would notice if a refused pinned key fell
  // back to it.
  LoadSession("A1", "R1");
  auto runtime = Make("k:s");
  vandrel::Error err = Whoami(*runtime);
  EXPECT_TRUE(err.Is(mcp::ErrAccessKeyRejected()));
  EXPECT_THAT(err.Message(), HasSubstr("access key rejected: it is unknown, disabled or deleted, or its account is "
                                       "inactive; fix --access-key / VANDREL_ACCESS_KEY in the MCP client "
                                       "configuration and restart the server (`vandrel list access-key` shows your "
                                       "keys)"));
  EXPECT_THAT(err.Message(), StartsWith("Get \"" + oidc.Endpoint() + "/users/_\": "));
  // One request in all: the call is not repeated and the provider is not contacted.
  EXPECT_EQ(platform.Requests().size(), 1u);
}

TEST_F(Runtime, AStoredKeyIsNeverRenewedButAChangedOneIsTaken) {
  Load(oidc.Endpoint(), {{"token_type", "access-key"}, {"access_token", "k:old"}});
  RefuseToken("access-key k:old");
  auto runtime = Make();
  EXPECT_EQ(runtime->AuthMethod(), "access-key");
  // The file still holds k:old, so reading it again brings nothing new. The error differs from
  // that of a pinned key because a stored one can be replaced while the server runs.
  EXPECT_TRUE(Whoami(*runtime).Is(mcp::ErrSessionExpired()));
  RewriteToken("access_token", "k:new");
  // The same runtime sends k:old again, is refused, finds k:new in the file and repeats the call
  // with it.
  EXPECT_FALSE(Whoami(*runtime));
  EXPECT_EQ(platform.Last().Header("Authorization"), "access-key k:new");
  EXPECT_TRUE(On(kTokenPath).empty());
}

TEST_F(Runtime, AReloadedKeyObeysThePlainHttpRule) {
  Load("http://remote.invalid:8080/v1", {{"token_type", "Bearer"}, {"access_token", "A1"}});
  // Built directly, without NewRuntime, to test the reload alone. It needs the store to read from
  // and the origin to which the plain http rule applies, so both are set by hand.
  mcp::tokenSource source("Bearer", "A1", "", false);
  source.store = &*store;
  source.origin = vandrel::ParseURL("http://remote.invalid:8080/v1").value;
  RewriteToken("token_type", "access-key");
  RewriteToken("access_token", "k:s");
  vandrel::Result<std::string> reloaded = source.reloadFromDisk("A1");
  EXPECT_THAT(reloaded.err.Message(), StartsWith("refusing to send an access key over plain http to "));
  // A refused reload must leave type and token as a pair. Taking over the type alone would send A1
  // as an access key.
  EXPECT_EQ(source.current().tokenType, "Bearer");
  EXPECT_EQ(source.current().accessToken, "A1");
}

TEST_F(Runtime, ConcurrentRefusalsRenewOnce) {
  LoadSession("A1", "R1");
  std::mutex mu;
  std::condition_variable arrived;
  int refusedWaiting = 0;
  // Holds the first 401 back until the second call has arrived with A1 as well. Without this the
  // first call could finish its renewal before the second starts, and the second would go out with
  // the new token and test nothing.
  platform.Handle("GET", kUserPath, [&](const RecordedRequest& r) {
    if (r.Header("Authorization") != "Bearer A1") return Answer::Json(200, kUser);
    std::unique_lock<std::mutex> lock(mu);
    ++refusedWaiting;
    arrived.notify_all();
    // The limit keeps the test from hanging if just one call arrives; the count of 2 checked below
    // then fails.
    arrived.wait_for(lock, std::chrono::seconds(10), [&] { return refusedWaiting >= 2; });
    return Answer::Json(401, "");
  });
  auto runtime = Make();
  vandrel::Error first, second;
  std::thread a([&] { first = Whoami(*runtime); });
  std::thread b([&] { second = Whoami(*runtime); });
  // The errors are written by the two threads without a lock, so they may be read after both joins
  // and not before.
  a.join();
  b.join();
  EXPECT_FALSE(first) << first.Message();
  EXPECT_FALSE(second) << second.Message();
  EXPECT_EQ(refusedWaiting, 2);
  EXPECT_EQ(On(kTokenPath).size(), 1u);
}

TEST_F(Runtime, ASecondRefusalEndsTheCall) {
  // Refuses every token, the renewed one included. The call must stop after one renewal and one
  // repetition instead of looping.
  platform.Script("GET", kUserPath, Answer::Json(401, ""));
  LoadSession("A1", "R1");
  // The temporary runtime lives until the end of this statement, which covers the whole call.
  vandrel::Error err = Whoami(*Make());
  EXPECT_TRUE(err.Is(mcp::ErrSessionExpired()));
  EXPECT_EQ(On(kUserPath).size(), 2u);
  EXPECT_EQ(On(kTokenPath).size(), 1u);
}

TEST_F(Runtime, ARenewalThatHangsGivesUpAfterItsDeadline) {
  oidc.SetRefreshDelay(std::chrono::seconds(30));  // far beyond the deadline; Stop() cuts it short
  LoadSession("A1", "R1");
  RefuseToken("Bearer A1");
  // Had the exchange waited for the answer, the call would succeed with the new token.
  EXPECT_TRUE(Whoami(*Make()).Is(mcp::ErrSessionExpired()));
}

TEST_F(Runtime, CallsRefusedDuringAHungRenewalShareItsOutcome) {
  oidc.SetRefreshDelay(std::chrono::seconds(40));  // far beyond the deadline; Stop() cuts it short
  LoadSession("A1", "R1");
  RefuseToken("Bearer A1");
  auto runtime = Make();
  auto started = std::chrono::steady_clock::now();
  // Sized before the threads start, so each writes to its own element and the vector never moves
  // while they run.
  std::vector<vandrel::Error> errs(5);
  std::vector<std::chrono::steady_clock::duration> answered(5);
  std::vector<std::thread> calls;
  for (size_t i = 0; i < errs.size(); ++i) {
    // The index is captured by copy, since the loop has moved on by the time a thread reads it.
    calls.emplace_back([&, i] {
      errs[i] = Whoami(*runtime);
      answered[i] = std::chrono::steady_clock::now() - started;
    });
  }
  for (auto& call : calls) call.join();
  for (size_t i = 0; i < errs.size(); ++i) {
    EXPECT_TRUE(errs[i].Is(mcp::ErrSessionExpired())) << i << ": " << errs[i].Message();
    // Five deadlines served one after the other would pass this bound, so it shows that the calls
    // wait for one exchange together.
    EXPECT_LT(answered[i], std::chrono::seconds(12)) << i;
  }
  auto sent = On(kTokenPath);
  ASSERT_EQ(sent.size(), 1u) << "the refresh token whose answer never came went out again";
  EXPECT_THAT(sent[0].body, HasSubstr("refresh_token=R1"));

  // The next call reads the file again first: a session another process stored meanwhile is taken
  // without sending anything to the provider.
  RewriteToken("access_token", "A2");
  RewriteToken("refresh_token", "R2");
  // The runtime that has just reported an expired session works again without a restart.
  EXPECT_FALSE(Whoami(*runtime));
  EXPECT_EQ(On(kTokenPath).size(), 1u);
  EXPECT_EQ(platform.Last().Header("Authorization"), "Bearer A2");
}

TEST_F(Runtime, ASessionThatCannotBeStoredIsRenewedInMemory) {
  const std::string inMemory =
      " WARNING  The session is renewed in memory only, without the lock and without writing the configuration "
      "file: ";
  // Returns the step that makes the folder read-only, with or without a lock file in place. The
  // flag is copied into the inner function because the outer one has returned when it runs.
  auto readOnlyFolder = [&](bool lockFileThere) {
    return [&, lockFileThere](const std::string& folder, const std::string& file) {
      if (lockFileThere) {
        support::WriteText(file + ".lock", "");
      } else {
        // Without the file the lock has to be created, which the read-only folder prevents; with
        // it the lock succeeds and the failure moves on to the write.
        std::filesystem::remove(file + ".lock");
      }
      readOnly.emplace(folder);
      return readOnly->Ok();
    };
  };
  struct Case {
    const char* name;
    // Makes the session unstorable; false: this system cannot, and the rest is skipped.
    std::function<bool(const std::string& dir, const std::string& file)> make;
    std::string warning;  // the start of standard error
    long lines;           // on standard error, for two renewals
  } cases[] = {
      {"file that no longer parses",
       [](const std::string&, const std::string& file) {
         support::WriteText(file, "{\"token\":");
         return true;
       },
       inMemory + "parse " + path, 1},
      // Last, since a system that cannot make it read-only skips the rest.
      {"read-only folder", readOnlyFolder(false), inMemory + "open " + path + ".lock: ", 1},
      // The lock works, the write does not: each renewal says so, and none takes the older file's
      // session for another process's renewal.
      {"read-only folder with the lock file in it", readOnlyFolder(true), "  ERROR   Failed to write config: ", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder must be writable again before LoadSession writes the next configuration into it.
    readOnly.reset();
    oidc.AcceptRefreshToken("R1");
    LoadSession("A1", "R1");
    auto runtime = Make();
    // Runs after Make, so the runtime has loaded a good session and the obstacle appears while it
    // is in use.
    if (!c.make(dir.Path(), path)) GTEST_SKIP() << "this file system cannot make a folder read-only";
    std::string before = support::ReadText(path);
    testing_support::CapturedOutput output;
    for (int round = 0; round < 2; ++round) {
      // Each round refuses the token in use, so each renews.
      RefuseToken(round == 0 ? "Bearer A1" : "Bearer " + oidc.LastAccessToken());
      size_t renewals = On(kTokenPath).size();
      vandrel::Error err = Whoami(*runtime);
      EXPECT_FALSE(err) << round << ": " << err.Message();
      EXPECT_EQ(On(kTokenPath).size(), renewals + 1) << round;
      EXPECT_EQ(platform.Last().Header("Authorization"), "Bearer " + oidc.LastAccessToken()) << round;
    }
    EXPECT_EQ(support::ReadText(path), before);
    std::string err = output.Err();
    EXPECT_THAT(err, StartsWith(c.warning));
    // Two renewals give one line where the runtime announces once that it works in memory, and two
    // where each failed write reports itself.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.lines) << err;
    EXPECT_EQ(output.Out(), "");
  }
  readOnly.reset();
}

TEST_F(Runtime, CredentialsStayWithTheEndpointsOrigin) {
  // A second server on its own address, and so another origin, although both run on this machine.
  support::FakePlatform other;
  other.Start();
  other.Script("GET", "/v1/users/_", Answer::Json(200, kUser));
  platform.Script("GET", kUserPath, Answer{302, {{"Location", other.Address() + "/v1/users/_"}}, "", {}, ""});
  Load(oidc.Endpoint(), nullptr);
  auto runtime = Make("k:s");
  EXPECT_FALSE(Whoami(*runtime));
  EXPECT_EQ(platform.Last().Header("Authorization"), "access-key k:s");
  // The redirect was followed, so the missing header is not the result of a request that never
  // came.
  ASSERT_EQ(other.Requests().size(), 1u);
  EXPECT_FALSE(vandrel::HasHeader(other.Last().headers, "Authorization"));

  // No redirect is involved here: the request names the other origin from the start, through the
  // same authenticated client. The header must depend on the target and not just on how the
  // request got there.
  vandrel::HttpRequest direct{"GET", other.Address() + "/v1/users/_", {}, "", {}};
  EXPECT_FALSE(runtime->Client()->GetConfig()->HTTPClient->Do(direct, vandrel::Context()).err);
  EXPECT_FALSE(vandrel::HasHeader(other.Last().headers, "Authorization"));
  other.Stop();
}

TEST_F(Runtime, AStoredTokenThatWouldAddHeaderLinesIsNeverSent) {
  // The line break would end the Authorization header and begin a new one. Start-up accepts the
  // value; the failure comes when the call builds its request.
  Load(oidc.Endpoint(), {{"token_type", "access-key"}, {"access_token", "k:s\r\nX-Injected: 1"}});
  vandrel::Error err = Whoami(*Make());
  EXPECT_THAT(err.Message(), HasSubstr("invalid header field value for \"Authorization\""));
  // The message names the header but must not repeat the credential in it.
  EXPECT_THAT(err.Message(), testing::Not(HasSubstr("X-Injected")));
  EXPECT_TRUE(platform.Requests().empty());
}

TEST_F(Runtime, RenewedTokensThatCannotBeStoredAreKeptAndReportedOnce) {
  LoadSession("A1", "R1");
  RefuseToken("Bearer A1");
  // The file turns unreadable while the provider answers: the write must leave it alone.
  platform.Handle("POST", kTokenPath, [&](const RecordedRequest&) {
    support::WriteText(path, "{");
    return Answer::Json(200, R"({"access_token":"A2","token_type":"Bearer","refresh_token":"R2"})");
  });
  auto runtime = Make();
  testing_support::CapturedOutput output;
  EXPECT_FALSE(Whoami(*runtime));
  // The second call goes out with A2 from memory. It is not refused, so there is no further
  // renewal and no further attempt to write, which is why one line of error output is expected.
  EXPECT_FALSE(Whoami(*runtime));
  EXPECT_EQ(platform.Last().Header("Authorization"), "Bearer A2");
  EXPECT_EQ(support::ReadText(path), "{");
  EXPECT_THAT(output.Err(), StartsWith("  ERROR   Failed to write config: refusing to overwrite the unreadable"));
  std::string err = output.Err();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(output.Out(), "");
}

}  // namespace
