// The fake platform's port-forward streams, driven by the client's own connection (its exec
// streams: fake_exec_stream_posix_test.cpp).
#include <gtest/gtest.h>

#include "fake_streams_fixture.hpp"
#include "support/echo_server.hpp"
#include "support/port_forward_stream.hpp"
#include "ws/errors.hpp"
#include "ws/safe_conn.hpp"

namespace {

using fake_streams_test::FakeStreams;

TEST_F(FakeStreams, PortForwardRelaysToTheTargetAndIgnoresKeepalive) {
  support::EchoServer echo;
  echo.Start();
  platform_.Streams().Stream("/pf", support::PortForwardStream({echo.Port(), false, false}));
  ws::RoundTripResult dialed = Dial("/pf");
  ASSERT_FALSE(dialed.err) << dialed.err.Message();
  // Had the keepalive been relayed, the echo server would have sent it back and the first message
  // read below would begin with "F" instead of being exactly "ping".
  ASSERT_FALSE(dialed.conn->Write(ws::TextMessage, "F"));
  ASSERT_FALSE(dialed.conn->Write(ws::BinaryMessage, "ping"));
  ws::ReadResult got = dialed.conn->Conn->ReadMessage();
  EXPECT_EQ(got.type, ws::BinaryMessage);
  EXPECT_EQ(got.data, "ping");
  dialed.close();
  // The stream is waited for before the echo server stops, so its target does not vanish while it
  // is still relaying.
  platform_.Streams().WaitForEnd(0);
  echo.Stop();
}

}  // namespace
