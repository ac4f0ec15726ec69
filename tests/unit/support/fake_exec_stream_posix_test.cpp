// The fake platform's exec streams, which run the asked-for command as a POSIX process, driven by
// the client's own connection.
#include <gtest/gtest.h>

#include <filesystem>

#include "fake_streams_fixture.hpp"
#include "support/exec_stream.hpp"
#include "support/temp_dir.hpp"
#include "ws/errors.hpp"
#include "ws/safe_conn.hpp"

namespace {

using fake_streams_test::FakeStreams;

TEST_F(FakeStreams, ExecRunsTheCommandInItsFolder) {
  support::TempDir dir;
  platform_.Streams().Stream("/x", support::ExecStream({"sh", "-c", "pwd; echo er >&2; cat > got.txt"}, dir.Path()));
  ws::RoundTripResult dialed = Dial("/x");
  ASSERT_FALSE(dialed.err) << dialed.err.Message();
  ASSERT_FALSE(dialed.conn->Write(ws::BinaryMessage, std::string("\0abc", 4)));
  ASSERT_FALSE(dialed.conn->Write(ws::BinaryMessage, std::string("\4{\"Width\":1,\"Height\":2}")));
  // The fake answers a close at once, so the command's output is read before closing.
  const std::string wantOut = std::filesystem::canonical(dir.Path()).string() + "\n";
  std::string out, err;
  while (out.size() < wantOut.size() || err.size() < 3) {
    ws::ReadResult got = dialed.conn->Conn->ReadMessage();
    ASSERT_FALSE(got.err) << got.err.Message();
    ASSERT_GE(got.data.size(), 1u);
    (got.data[0] == 1 ? out : err) += got.data.substr(1);
  }
  ASSERT_FALSE(dialed.conn->Write(ws::CloseMessage, ws::FormatCloseMessage(1001, "eof")));
  ws::ReadResult end = dialed.conn->Conn->ReadMessage();
  while (!end.err) end = dialed.conn->Conn->ReadMessage();
  dialed.close();
  EXPECT_TRUE(ws::IsNormalEnd(end.err)) << end.err.Message();
  EXPECT_EQ(out, wantOut);
  EXPECT_EQ(err, "er\n");
  support::WsLog log = platform_.Streams().WaitForEnd(0);
  EXPECT_EQ(support::ReadText(dir / "got.txt"), "abc");
  EXPECT_EQ(log.closeCode, 1001);
  EXPECT_EQ(log.closeReason, "eof");
}

}  // namespace
