#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>

#include "utils/signals.hpp"

namespace {

// Ctrl-C typed into the console reaches the listener registered for SIGINT as that signal,
// instead of ending the process.
TEST(WindowsSignals, CtrlCReachesTheInterruptListener) {
  std::promise<int> received;
  std::future<int> delivered = received.get_future();
  std::once_flag once;
  const int id = utils::AddSignalListener({SIGINT}, [&](int sig) { std::call_once(once, [&] { received.set_value(sig); }); });
  // The event goes to every process of this console (group 0); a test program run without one,
  // its streams all pipes or files, gets a console of its own to raise it in.
  bool raised = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  if (!raised && AllocConsole()) raised = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  if (!raised) {
    // Wine raises no event in a console it made itself: run the program on a terminal there.
    const DWORD error = GetLastError();
    utils::RemoveSignalListener(id);
    GTEST_SKIP() << "no console to raise Ctrl-C in (GenerateConsoleCtrlEvent: error " << error << ")";
  }
  const bool arrived = delivered.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  utils::RemoveSignalListener(id);
  ASSERT_TRUE(arrived) << "no console control event within 10 s";
  EXPECT_EQ(delivered.get(), SIGINT);
}

}  // namespace
