#pragma once
// The whole server on an API client on the fake platform, one session per test, driven the way a
// client drives it; the session's context may carry a fake clock for the waits.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "mcp/tools.hpp"
#include "pipe_session.hpp"
#include "support/client_on_fake.hpp"

namespace mcp_test {

// The stage "s" of the project "p", and the platform's answer to a call that failed.
inline const std::string kStagePath = "/v1/pipeline/projects/p/stages/s";
inline constexpr const char* kFailure = R"({"messages":[{"type":"error","message":"x"}]})";

struct FakeRuntime : mcp::ToolRuntime {
  std::shared_ptr<vandrel::APIClient> client;
  std::string endpoint;
  std::string profile = "default";
  std::string auth = "access-key";

  vandrel::APIClient& Client() const override { return *client; }
  std::string Endpoint() const override { return endpoint; }
  std::string Profile() const override { return profile; }
  std::string AuthMethod() const override { return auth; }
};

class ToolSession : public support::ClientOnFake {
 protected:
  void SetUp() override {
    ClientOnFake::SetUp();
    rt.client = client;
    rt.endpoint = fake.Address() + "/v1";
    server.emplace(mcp::NewServer(rt));
  }
  void TearDown() override { session.reset(); }

  // Starts the session on `sessionCtx` the first time it is needed.
  PipeSession& Session() {
    if (!session) {
      session = std::make_unique<PipeSession>(*server, sessionCtx);
      session->Initialize();
    }
    return *session;
  }
  // Sends a tools/call with the next id; `meta` is the params' _meta object when not empty.
  int Send(const std::string& tool, const std::string& arguments, const std::string& meta = "") {
    int id = ++lastId;
    std::string params = R"({"name":")" + tool + R"(","arguments":)" + arguments +
                         (meta.empty() ? "" : R"(,"_meta":)" + meta) + "}";
    Session().Send(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":)" + params +
                   "}");
    return id;
  }
  // The call's result, checked for the form every result has.
  nlohmann::json Call(const std::string& tool, const std::string& arguments) {
    int id = Send(tool, arguments);
    nlohmann::json reply = Session().Next();
    EXPECT_EQ(reply["id"], id) << Text(reply);
    nlohmann::json result = reply["result"];
    EXPECT_EQ(result["content"].size(), 1u) << Text(result);
    if (result.value("isError", false)) {
      EXPECT_FALSE(result.contains("structuredContent")) << Text(result);
    } else {
      EXPECT_EQ(nlohmann::json::parse(result["content"][0]["text"].get<std::string>()), result["structuredContent"]);
    }
    return result;
  }
  static std::string ErrorText(const nlohmann::json& result) {
    EXPECT_EQ(result["isError"], true) << Text(result);
    return result["content"][0]["text"];
  }
  static nlohmann::json Structured(const nlohmann::json& result) {
    EXPECT_FALSE(result.contains("isError")) << Text(result);
    return result.value("structuredContent", nlohmann::json());
  }

  FakeRuntime rt;
  std::optional<mcp::Server> server;
  vandrel::Context sessionCtx;
  std::unique_ptr<PipeSession> session;
  int lastId = 0;
};

}  // namespace mcp_test
