#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "mcp/jsonrpc.hpp"
#include "support/pipe_ends.hpp"

namespace line_reader_test {

using namespace std::chrono_literals;
using Event = mcp::LineReader::Event;

constexpr auto kLineBound = 5s;

// The next event of `reader`, or a test failure when none comes in time.
mcp::LineReader::Result NextWithin(mcp::LineReader& reader) {
  auto next = std::async(std::launch::async, [&] { return reader.Next(); });
  if (next.wait_for(kLineBound) != std::future_status::ready) {
    ADD_FAILURE() << "no event from the reader";
    reader.Wake();
  }
  return next.get();
}

// Lines as a client writes them, split anywhere, with either line end; the last one needs none.
TEST(LineReader, ReadsLinesAsTheyArriveThenTheEnd) {
  support::PipeEnds pipe;
  mcp::LineReader reader(pipe.ReadEnd());
  std::thread client([&] {
    for (const char* part : {"{\"a\":1}\n{\"b\"", ":2}\r\n", "\n", "last"}) {
      EXPECT_TRUE(pipe.Write(part));
      std::this_thread::sleep_for(10ms);
    }
    pipe.CloseWrite();
  });
  std::vector<std::string> lines;
  mcp::LineReader::Result next;
  while ((next = NextWithin(reader)).event == Event::Line) lines.push_back(next.line);
  client.join();
  EXPECT_EQ(next.event, Event::End);
  EXPECT_EQ(lines, (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}", "", "last"}));
  EXPECT_EQ(NextWithin(reader).event, Event::End);
}

// Woken while the client sends nothing, whether it waits for a line or only for the hang-up.
TEST(LineReader, AWakeEndsEitherWait) {
  support::PipeEnds pipe;
  mcp::LineReader reader(pipe.ReadEnd());
  EXPECT_EQ(reader.WaitForHangUp(30ms).event, Event::Line);  // the client is still there
  auto next = std::async(std::launch::async, [&] { return reader.Next(); });
  EXPECT_EQ(next.wait_for(50ms), std::future_status::timeout);
  reader.Wake();
  ASSERT_EQ(next.wait_for(kLineBound), std::future_status::ready);
  EXPECT_EQ(next.get().event, Event::Woken);
  EXPECT_EQ(reader.WaitForHangUp(kLineBound).event, Event::Woken);
}

TEST(LineReader, APausedReaderSeesTheClientGo) {
  support::PipeEnds pipe;
  mcp::LineReader reader(pipe.ReadEnd());
  auto wait = std::async(std::launch::async, [&] { return reader.WaitForHangUp(kLineBound); });
  std::this_thread::sleep_for(20ms);
  pipe.CloseWrite();
  ASSERT_EQ(wait.wait_for(kLineBound), std::future_status::ready);
  EXPECT_EQ(wait.get().event, Event::End);
}

}  // namespace line_reader_test
