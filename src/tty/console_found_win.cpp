#include "tty/console_found_win.hpp"

#include <mutex>
#include <vector>

#include "tty/console.hpp"

namespace tty {

namespace {

struct KeptMode {
  HANDLE console;  // a duplicate of the program's own, open until the process ends
  DWORD mode;
};

struct Found {
  std::mutex mu;
  UINT inputCodePage = 0;  // 0: none kept
  UINT outputCodePage = 0;
  // In the order of the changes: put back last to first, a console changed twice ends with the
  // mode it had before the first change.
  std::vector<KeptMode> modes;
};

// Never destroyed: a console event may put the console back while the process ends.
Found& found() {
  static Found* kept = new Found;
  return *kept;
}

BOOL WINAPI RestoreBeforeTheSystemEnds(DWORD) {
  RestoreConsole();
  return FALSE;
}

}  // namespace

void ChangeCodePages(UINT codePage) {
  Found& kept = found();
  {
    std::lock_guard<std::mutex> lock(kept.mu);
    if (kept.inputCodePage == 0 && kept.outputCodePage == 0) {
      kept.inputCodePage = GetConsoleCP();
      kept.outputCodePage = GetConsoleOutputCP();
    }
  }
  SetConsoleCP(codePage);
  SetConsoleOutputCP(codePage);
}

bool ChangeConsoleMode(HANDLE console, DWORD mode) {
  DWORD before = 0;
  HANDLE own = nullptr;
  if (GetConsoleMode(console, &before) != 0 &&
      DuplicateHandle(GetCurrentProcess(), console, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS) != 0) {
    Found& kept = found();
    std::lock_guard<std::mutex> lock(kept.mu);
    kept.modes.push_back({own, before});
  }
  return SetConsoleMode(console, mode) != 0;
}

void RestoreOnUnhandledConsoleEvents() {
  SetConsoleCtrlHandler(RestoreBeforeTheSystemEnds, TRUE);
}

void RestoreConsole() {
  Found& kept = found();
  std::lock_guard<std::mutex> lock(kept.mu);
  for (auto it = kept.modes.rbegin(); it != kept.modes.rend(); ++it) SetConsoleMode(it->console, it->mode);
  if (kept.inputCodePage != 0) SetConsoleCP(kept.inputCodePage);
  if (kept.outputCodePage != 0) SetConsoleOutputCP(kept.outputCodePage);
}

}  // namespace tty
