/*
 * Checks what utils does with a termination signal by letting child processes receive one. Each
 * EXPECT_EXIT block runs in a child that sends messages to stderr, registers listeners, signals
 * itself and sleeps, while the parent compares how the child ended and what it wrote. Registration
 * has to come before the signal, or the default action would end the child. Nothing registered in
 * a child carries over to the next block.
 */
#include "utils/signals.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "death_test_support.hpp"
#include "message/printers.hpp"
#include "utils/exit.hpp"

namespace {

using testing_support::Exactly;
using SignalsDeathTest = testing_support::DeathTest;

// Death tests match the child's stderr, so messages must go there. Without debug the expected
// DEBUG line would be missing, and colour codes would break the comparison.
void PrintToStderr() {
  message::SetColor(false);
  message::SetDebug(true);
  message::SetMessagesToStderr(true);
}

// Gives the signal thread ten seconds at most; a child that gets here did not end.
void WaitForTheEnd() { std::this_thread::sleep_for(std::chrono::seconds(10)); }

// The expected text names SIGINT whichever signal was sent, so one string serves the whole loop.
TEST_F(SignalsDeathTest, InterruptListenerOnEachTerminationSignal) {
  const std::string expected = Exactly("\n  DEBUG   SIGINT received! Shutting down...\n  ERROR   Connection closed\n");
  for (int sig : utils::TerminationSignals) {
    EXPECT_EXIT(
        {
          PrintToStderr();
          utils::InterruptListener("Connection closed");
          kill(getpid(), sig);
          WaitForTheEnd();
        },
        ::testing::ExitedWithCode(1), expected)
        << sig;
  }
}

TEST_F(SignalsDeathTest, TheListenerRegisteredLastAnswers) {
  EXPECT_EXIT(
      {
        PrintToStderr();
        utils::InterruptListener("Login cancelled, please try again.");
        utils::InterruptListener("Connection closed");
        kill(getpid(), SIGINT);
        WaitForTheEnd();
      },
      ::testing::ExitedWithCode(1), Exactly("\n  DEBUG   SIGINT received! Shutting down...\n  ERROR   Connection closed\n"));
}

// pthread_kill aims at one thread, where kill leaves the choice to the system. The join keeps the
// child alive while the listener prints and exits with 1.
TEST_F(SignalsDeathTest, ASignalLandingOnAnOlderThreadStillReachesTheListener) {
  EXPECT_EXIT(
      {
        PrintToStderr();
        // Started before the first registration, so it does not block the signals.
        std::thread older(WaitForTheEnd);
        utils::InterruptListener("stopped");
        pthread_kill(older.native_handle(), SIGTERM);
        older.join();
      },
      ::testing::ExitedWithCode(1), "ERROR   stopped\n$");
}

// SIGHUP is signal 1, hence "got 1"; status 3 comes from the handler's own Exit.
TEST_F(SignalsDeathTest, HandlerGetsTheSignal) {
  EXPECT_EXIT(
      {
        PrintToStderr();
        utils::AddSignalListener({SIGHUP}, [](int sig) {
          message::Print("got", sig);
          utils::Exit(3);
        });
        kill(getpid(), SIGHUP);
        WaitForTheEnd();
      },
      ::testing::ExitedWithCode(3), Exactly("got 1\n"));
}

TEST_F(SignalsDeathTest, WithoutAListenerASignalTakesItsDefaultAction) {
  EXPECT_EXIT(
      {
        PrintToStderr();
        utils::AddSignalListener({SIGINT}, [](int) { utils::Exit(3); });
        kill(getpid(), SIGTERM);
        WaitForTheEnd();
      },
      ::testing::KilledBySignal(SIGTERM), "");
  // Were the removed handler still in place, the child would exit with 3 instead of being killed
  // by SIGINT.
  EXPECT_EXIT(
      {
        PrintToStderr();
        int id = utils::AddSignalListener({SIGINT}, [](int) { utils::Exit(3); });
        utils::RemoveSignalListener(id);
        kill(getpid(), SIGINT);
        WaitForTheEnd();
      },
      ::testing::KilledBySignal(SIGINT), "");
}

// exec's raw console: every signal puts it back first; an interrupt then ends the session with
// status 0, another signal goes on to the listener before or to its default action.
TEST_F(SignalsDeathTest, RestoreRunsFirstOnEverySignal) {
  const std::string interrupted = "\n  DEBUG   SIGINT received! Shutting down...\n  ERROR   Connection closed\n";
  // In the first row a listener is registered, yet its text is absent and the status is 0, not 1:
  // the interrupt stops after the restore step. SIGTERM prints "restored" and then the listener's
  // text.
  struct Case {
    bool listenerBefore;
    int sig;
    std::function<bool(int)> ends;
    std::string printed;
  } cases[] = {
      {true, SIGINT, ::testing::ExitedWithCode(0), "restored\n"},
      {true, SIGTERM, ::testing::ExitedWithCode(1), "restored\n" + interrupted},
      {false, SIGHUP, ::testing::KilledBySignal(SIGHUP), "restored\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          PrintToStderr();
          if (c.listenerBefore) utils::InterruptListener("Connection closed");
          utils::RestoreOnSignals([] { message::Print("restored"); });
          kill(getpid(), c.sig);
          WaitForTheEnd();
        },
        c.ends, Exactly(c.printed))
        << c.sig;
  }
}

}  // namespace
