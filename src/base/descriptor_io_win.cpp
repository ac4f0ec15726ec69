#include <io.h>
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "base/descriptor_io.hpp"
#include "base/system_error.hpp"

namespace vandrel {

// A console, an anonymous pipe and a file cannot all be waited on alike (a pipe cannot be waited
// on at all), so a read or write is made as one blocking call, which Set cancels: the bytes not
// yet taken stay where they are. The event serves the timed waits.
struct WakeSignal::State {
  struct Blocked {
    HANDLE thread;
    bool cancelled = false;
  };

  std::mutex mu;
  bool set = false;
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::vector<Blocked> blocked;  // threads inside (or about to enter) a call that Set cancels
};

WakeSignal::WakeSignal() : state_(std::make_unique<State>()) {}

WakeSignal::~WakeSignal() {
  if (state_->event != nullptr) CloseHandle(state_->event);
}

namespace {

// How long Set goes on cancelling a call that has not yet begun, or one the system cannot cancel.
constexpr auto kCancelLimit = std::chrono::seconds(1);

}  // namespace

void WakeSignal::Set() {
  State& s = *state_;
  std::unique_lock lock(s.mu);
  s.set = true;
  if (s.event != nullptr) SetEvent(s.event);
  // A thread that has registered but not yet entered its call has nothing to cancel yet: it is
  // tried again until it is inside the call (or out of it).
  const auto deadline = std::chrono::steady_clock::now() + kCancelLimit;
  for (;;) {
    bool pending = false;
    for (State::Blocked& b : s.blocked) {
      if (!b.cancelled) b.cancelled = CancelSynchronousIo(b.thread) != 0;
      pending = pending || !b.cancelled;
    }
    if (!pending || std::chrono::steady_clock::now() >= deadline) return;
    lock.unlock();
    SwitchToThread();
    lock.lock();
  }
}

namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// One blocking call on the calling thread, registered for Set to cancel. Entered is false when
// the signal was set before the call could begin.
class CancellableCall {
 public:
  explicit CancellableCall(WakeSignal& wake) : state_(wake.Native()) {
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread_, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    std::lock_guard lock(state_.mu);
    entered_ = !state_.set;
    if (entered_) state_.blocked.push_back({thread_});
  }
  ~CancellableCall() { Leave(); }
  CancellableCall(const CancellableCall&) = delete;
  CancellableCall& operator=(const CancellableCall&) = delete;

  bool Entered() const { return entered_; }
  // Ends the registration; whether the signal was set meanwhile.
  bool Leave() {
    std::lock_guard lock(state_.mu);
    if (thread_ != nullptr) {
      std::erase_if(state_.blocked, [&](const WakeSignal::State::Blocked& b) { return b.thread == thread_; });
      CloseHandle(thread_);
      thread_ = nullptr;
    }
    return state_.set;
  }

 private:
  WakeSignal::State& state_;
  HANDLE thread_ = nullptr;
  bool entered_ = false;
};

// At most what one call takes.
DWORD Chunk(std::size_t size) { return static_cast<DWORD>(std::min<std::size_t>(size, 1 << 30)); }

IoResult Failed(const char* what, DWORD code) {
  SetLastError(code);
  return {IoResult::Status::Failed, 0, SystemError(what)};
}

enum class ConsoleWait { Key, Woken, Failed };

// A read of a console begins only once a key waits in its input buffer, which its handle signals:
// a console whose pending read Set cannot cancel (Wine's) would otherwise keep the reader, and
// the process's end, until the user presses a key, and then take that key from the next program.
// What a read would wait past (a key let go, focus or menu events) is taken from the buffer.
ConsoleWait AwaitConsoleKey(HANDLE console, HANDLE wake) {
  for (;;) {
    const HANDLE handles[] = {wake, console};
    const DWORD signalled = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (signalled == WAIT_OBJECT_0) return ConsoleWait::Woken;
    if (signalled != WAIT_OBJECT_0 + 1) return ConsoleWait::Failed;
    INPUT_RECORD record{};
    DWORD count = 0;
    if (PeekConsoleInputW(console, &record, 1, &count) == 0) return ConsoleWait::Failed;
    if (count == 0) continue;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return ConsoleWait::Key;
    if (ReadConsoleInputW(console, &record, 1, &count) == 0) return ConsoleWait::Failed;
  }
}

// Only a console has a console mode (a file, a pipe and the NUL device have none).
bool IsConsoleInput(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

IoResult ReadUnlessWoken(int fd, char* buffer, std::size_t size, WakeSignal& wake) {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return Failed("read", ERROR_INVALID_HANDLE);
  if (IsConsoleInput(handle)) {
    const ConsoleWait waited = AwaitConsoleKey(handle, wake.Native().event);
    if (waited == ConsoleWait::Woken) return {IoResult::Status::Woken, 0, Error()};
    if (waited == ConsoleWait::Failed) return Failed("read", GetLastError());
  }
  CancellableCall call(wake);
  if (!call.Entered()) return {IoResult::Status::Woken, 0, Error()};
  DWORD got = 0;
  const BOOL ok = ReadFile(handle, buffer, Chunk(size), &got, nullptr);
  const DWORD code = ok ? ERROR_SUCCESS : GetLastError();
  const bool woken = call.Leave();
  // Bytes already taken are the caller's even when the signal came meanwhile.
  if (ok && got > 0) return {IoResult::Status::Done, got, Error()};
  if (ok || code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return {IoResult::Status::End, 0, Error()};
  if (code == ERROR_OPERATION_ABORTED && woken) return {IoResult::Status::Woken, 0, Error()};
  return Failed("read", code);
}

IoResult WriteUnlessWoken(int fd, const char* data, std::size_t size, WakeSignal& wake) {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return Failed("write", ERROR_INVALID_HANDLE);
  CancellableCall call(wake);
  if (!call.Entered()) return {IoResult::Status::Woken, 0, Error()};
  DWORD written = 0;
  const BOOL ok = WriteFile(handle, data, Chunk(size), &written, nullptr);
  const DWORD code = ok ? ERROR_SUCCESS : GetLastError();
  const bool woken = call.Leave();
  if (written > 0) return {IoResult::Status::Done, written, Error()};
  if (woken) return {IoResult::Status::Woken, 0, Error()};
  return Failed("write", ok ? ERROR_WRITE_FAULT : code);
}

HangUpWait WaitForHangUp(int fd, WakeSignal& wake, std::chrono::milliseconds timeout) {
  const HANDLE handle = HandleOf(fd);
  const HANDLE event = wake.Native().event;
  // Only a pipe tells that its writer has gone, and only when asked: PeekNamedPipe fails once
  // the writer has closed its end and nothing is left to read. Anything else is waited on for
  // the wake alone.
  const bool pipe = handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_PIPE;
  const DWORD slice = pipe ? 10 : INFINITE;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (pipe && PeekNamedPipe(handle, nullptr, 0, nullptr, nullptr, nullptr) == 0) return HangUpWait::HungUp;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return HangUpWait::TimedOut;
    if (WaitForSingleObject(event, std::min<DWORD>(slice, static_cast<DWORD>(left))) == WAIT_OBJECT_0) {
      return HangUpWait::Woken;
    }
  }
}

Error WriteAll(int fd, std::string_view bytes, const std::string& what) {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return SystemError(what);
  }
  // The bytes go to the handle as they are: no translation of line ends.
  while (!bytes.empty()) {
    DWORD written = 0;
    if (WriteFile(handle, bytes.data(), Chunk(bytes.size()), &written, nullptr) == 0) return SystemError(what);
    bytes.remove_prefix(written);
  }
  return {};
}

void IgnoreBrokenPipes() {}

}  // namespace vandrel
