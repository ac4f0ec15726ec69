#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/connect_proxy.hpp"
#include "support/fake_platform.hpp"
#include "support/scoped_env.hpp"
#include "ws/errors.hpp"
#include "ws/safe_conn.hpp"

namespace {

using support::WsSession;

class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override { platform_.Start(); }
  void TearDown() override { platform_.Stop(); }

  ws::URL Url(const std::string& path) {
    vandrel::Result<ws::URL> url = ws::ParseURL("ws://127.0.0.1:" + std::to_string(platform_.Port()) + path);
    EXPECT_FALSE(url.err);
    return url.value;
  }
  ws::RoundTripResult Dial(const std::string& path) {
    ws::RoundTripResult dialed = ws::RoundTrip(Url(path));
    EXPECT_FALSE(dialed.err) << dialed.err.Message();
    return dialed;
  }

  support::FakePlatform platform_;
};

TEST_F(StreamTest, ConcurrentWritersAndPingsNeverInterleave) {
  constexpr int kWriters = 3;
  constexpr int kEach = 6;
  platform_.Streams().Stream("/s", [](WsSession& s) {
    std::thread pinger([&] {
      for (int i = 0; i < 40; ++i) {
        s.Ping("p" + std::to_string(i));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    for (int i = 0; i < kWriters * kEach && s.Read(); ++i) {
    }
    pinger.join();
    s.Close(1000, "");
  });
  ws::RoundTripResult dialed = Dial("/s");
  ASSERT_TRUE(dialed.conn);
  std::thread reader([&] {
    while (!dialed.conn->Conn->ReadMessage().err) {
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < kEach; ++i) {
        // A pong competes with the writers for the stream: one writer holds its last message
        // until the fake has seen a pong, so that the pongs are checked among the messages.
        if (w == 0 && i == kEach - 1) {
          EXPECT_TRUE(platform_.Streams().WaitFor(0, [](const support::WsLog& log) { return !log.pongs.empty(); }));
        }
        std::string message(100 * 1024, static_cast<char>('a' + w));
        message.replace(0, 4, std::to_string(1000 + i));
        EXPECT_FALSE(dialed.conn->Write(ws::BinaryMessage, message));
      }
    });
  }
  for (auto& t : writers) t.join();
  reader.join();
  dialed.close();

  support::WsLog log = platform_.Streams().WaitForEnd(0);
  EXPECT_EQ(log.failure, "");
  ASSERT_EQ(log.messages.size(), static_cast<size_t>(kWriters * kEach));
  std::map<char, std::vector<std::string>> byWriter;
  for (const auto& m : log.messages) {
    ASSERT_EQ(m.opcode, 2);
    ASSERT_EQ(m.payload.size(), 100u * 1024);
    const char fill = m.payload.back();
    EXPECT_EQ(m.payload.find_first_not_of(fill, 4), std::string::npos) << "a message was torn";
    byWriter[fill].push_back(m.payload.substr(0, 4));
  }
  for (const auto& [fill, order] : byWriter) {
    EXPECT_EQ(order, (std::vector<std::string>{"1000", "1001", "1002", "1003", "1004", "1005"})) << fill;
  }
  EXPECT_FALSE(log.pongs.empty());
  for (const auto& pong : log.pongs) EXPECT_EQ(pong[0], 'p');
}

TEST_F(StreamTest, WritesInPartsAsBoundedMessagesInOrder) {
  struct Case {
    size_t size, most;
    std::vector<size_t> messages;
  };
  // Around the frame lengths that change the header (125, 126, 65535, 65536).
  const std::vector<Case> cases = {
      {0, 1024, {0}},
      {125, 1024, {125}},
      {1024, 1024, {1024}},
      {3000, 1024, {1024, 1024, 952}},
      {70000, 65536, {65536, 4464}},
      {130, 126, {126, 4}},
  };
  size_t total = 0;
  for (const Case& c : cases) total += c.messages.size();
  platform_.Streams().Stream("/s", [total](WsSession& s) {
    for (size_t i = 0; i < total && s.Read(); ++i) {
    }
    s.Close(1000, "");
  });
  ws::RoundTripResult dialed = Dial("/s");
  ASSERT_TRUE(dialed.conn);
  std::string expected;
  for (const Case& c : cases) {
    std::string data(c.size, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + c.size);
    EXPECT_FALSE(dialed.conn->WriteInParts(ws::BinaryMessage, data, c.most));
    expected += data;
  }
  EXPECT_TRUE(dialed.conn->Conn->ReadMessage().err.As<ws::CloseError>());
  dialed.close();

  support::WsLog log = platform_.Streams().WaitForEnd(0);
  EXPECT_EQ(log.failure, "");
  std::vector<size_t> sizes, want;
  std::string got;
  for (const auto& m : log.messages) {
    EXPECT_EQ(m.opcode, 2);
    sizes.push_back(m.payload.size());
    got += m.payload;
  }
  for (const Case& c : cases) want.insert(want.end(), c.messages.begin(), c.messages.end());
  EXPECT_EQ(sizes, want);
  EXPECT_EQ(got, expected);
}

TEST_F(StreamTest, DialFailures) {
  // A port nothing listens on: take a free one and let it go.
  support::FakePlatform closed;
  closed.Start();
  const unsigned short unused = closed.Port();
  closed.Stop();
  ws::RoundTripResult refused = ws::RoundTrip(ws::ParseURL("ws://127.0.0.1:" + std::to_string(unused) + "/s").value);
  EXPECT_TRUE(refused.err);
  EXPECT_FALSE(refused.conn);

  ws::RoundTripResult notFound = ws::RoundTrip(Url("/missing"));
  EXPECT_TRUE(notFound.err);
  EXPECT_NE(notFound.err.Message().find("404"), std::string::npos) << notFound.err.Message();
  EXPECT_FALSE(notFound.conn);

  platform_.Streams().WrongAccept("/wrong");
  ws::RoundTripResult wrong = ws::RoundTrip(Url("/wrong"));
  EXPECT_TRUE(wrong.err);
  EXPECT_NE(wrong.err.Message().find("Sec-WebSocket-Accept"), std::string::npos) << wrong.err.Message();
  EXPECT_FALSE(wrong.conn);
}

TEST_F(StreamTest, HandshakeCarriesNoExtraHeaders) {
  platform_.Streams().Stream("/s", [](WsSession& s) { s.Close(1000, ""); });
  ws::RoundTripResult dialed = Dial("/s");
  ASSERT_TRUE(dialed.conn);
  EXPECT_TRUE(dialed.conn->Conn->ReadMessage().err.As<ws::CloseError>());
  dialed.close();
  support::RecordedRequest handshake = platform_.Streams().WaitForEnd(0).handshake;
  for (const char* name : {"Authorization", "Sec-WebSocket-Protocol", "Sec-WebSocket-Extensions", "User-Agent"}) {
    EXPECT_TRUE(handshake.HeaderValues(name).empty()) << name;
  }
  EXPECT_EQ(handshake.Header("Host"), "127.0.0.1:" + std::to_string(platform_.Port()));
}

TEST_F(StreamTest, AnswersPingAndClose) {
  platform_.Streams().Stream("/s", [](WsSession& s) {
    s.Ping("p");
    s.Read();
    s.Close(1000, "bye");
  });
  ws::RoundTripResult dialed = Dial("/s");
  ASSERT_TRUE(dialed.conn);
  ws::ReadResult read;
  std::thread reader([&] { read = dialed.conn->Conn->ReadMessage(); });
  EXPECT_TRUE(platform_.Streams().WaitFor(0, [](const support::WsLog& log) { return !log.pongs.empty(); }));
  EXPECT_FALSE(dialed.conn->Write(ws::TextMessage, "go"));
  reader.join();
  ASSERT_TRUE(read.err);
  const ws::CloseError* close = read.err.As<ws::CloseError>();
  ASSERT_NE(close, nullptr) << read.err.Message();
  EXPECT_EQ(close->Code, 1000);
  EXPECT_EQ(close->Text, "bye");
  EXPECT_TRUE(ws::IsNormalEnd(read.err));
  EXPECT_TRUE(dialed.conn->Write(ws::TextMessage, "late").Is(ws::ErrCloseSent()));
  dialed.close();

  support::WsLog log = platform_.Streams().WaitForEnd(0);
  EXPECT_EQ(log.pongs, std::vector<std::string>{"p"});
  EXPECT_EQ(log.failure, "");
}

TEST_F(StreamTest, CloseFunctionDropsTcpWithoutCloseMessage) {
  platform_.Streams().Stream("/s", [](WsSession& s) {
    while (s.Read()) {
    }
  });
  ws::RoundTripResult dialed = Dial("/s");
  ASSERT_TRUE(dialed.conn);
  std::atomic<bool> readerDone{false};
  vandrel::Error readErr;
  std::thread reader([&] {
    readErr = dialed.conn->Conn->ReadMessage().err;
    readerDone = true;
  });
  EXPECT_FALSE(dialed.conn->Write(ws::TextMessage, "F"));
  dialed.close();
  reader.join();
  support::WsLog log = platform_.Streams().WaitForEnd(0);
  EXPECT_TRUE(log.droppedWithoutClose);
  EXPECT_FALSE(log.closeCode.has_value());
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_TRUE(readErr.Is(ws::ErrClosed())) << readErr.Message();
  // The socket object stays closed; nothing written later reaches any connection.
  EXPECT_TRUE(dialed.conn->Write(ws::BinaryMessage, "late").Is(ws::ErrClosed()));
  dialed.close();
}

TEST_F(StreamTest, ReadsWholeMessagesOfEverySize) {
  const std::string big(70000, 'x');
  platform_.Streams().Stream("/s", [&](WsSession& s) {
    s.Send(2, std::string("\x01hi", 3));
    s.Send(2, std::string("\x01", 1));
    s.SendFragments(1, {"frag", "men", "ted"});
    s.Send(2, big);
    s.Send(2, "");
    s.Abort();
  });
  ws::RoundTripResult dialed = Dial("/s");
  ASSERT_TRUE(dialed.conn);
  auto& conn = *dialed.conn->Conn;
  struct Want {
    int type;
    std::string data;
  };
  for (const Want& want : std::vector<Want>{{2, std::string("\x01hi", 3)}, {2, "\x01"}, {1, "fragmented"}, {2, big}, {2, ""}}) {
    ws::ReadResult got = conn.ReadMessage();
    ASSERT_FALSE(got.err) << got.err.Message();
    EXPECT_EQ(got.type, want.type);
    EXPECT_EQ(got.data, want.data);
  }
  ws::ReadResult end = conn.ReadMessage();
  EXPECT_TRUE(end.err.Is(ws::EndOfStream())) << end.err.Message();
  EXPECT_TRUE(ws::IsNormalEnd(end.err));
}

}  // namespace

namespace {

// The stream names a host that only the proxy knows.
TEST_F(StreamTest, TunnelsThroughTheProxyOfTheEnvironment) {
  platform_.Streams().Stream("/v1/ws/x", [](WsSession& s) {
    if (auto m = s.Read()) s.Send(2, m->payload);
    s.Close(1000, "");
  });
  support::ConnectProxy proxy(platform_.Port());
  proxy.Start();
  ws::RoundTripResult dialed = [&] {
    support::ScopedEnv through("http_proxy", "http://user:pw@127.0.0.1:" + std::to_string(proxy.Port()));
    return ws::RoundTrip(ws::ParseURL("ws://platform.invalid:8080/v1/ws/x").value);
  }();
  ASSERT_FALSE(dialed.err) << dialed.err.Message();
  ASSERT_FALSE(dialed.conn->Write(ws::BinaryMessage, "through"));
  EXPECT_EQ(dialed.conn->Conn->ReadMessage().data, "through");
  dialed.close();
  platform_.Streams().WaitForEnd(0);
  proxy.Stop();
  ASSERT_EQ(proxy.Heads().size(), 1u);
  EXPECT_THAT(proxy.Heads()[0], testing::StartsWith("CONNECT platform.invalid:8080 HTTP/1.1\r\n"));
  EXPECT_THAT(proxy.Heads()[0], testing::HasSubstr("\r\nProxy-Authorization: Basic dXNlcjpwdw==\r\n"));
  EXPECT_EQ(platform_.Streams().Logs()[0].handshake.Header("Host"), "platform.invalid:8080");
}

}  // namespace
