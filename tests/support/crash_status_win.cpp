// Linked into every test program of the Windows build. A crash there would otherwise go to the
// system's error reporting, whose dialog holds the run, or under Wine to its debugger, after which
// the program's status is at times 0: a test program that crashes must end with a failure. The
// crash ends it at once with the exception's code as its status.

#include <windows.h>

#include <cstdio>

namespace {

LONG WINAPI EndOnCrash(EXCEPTION_POINTERS* info) {
  std::fprintf(stderr, "unhandled exception 0x%08lx at %p: the test program ends\n",
               static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode), info->ExceptionRecord->ExceptionAddress);
  std::fflush(stderr);
  return EXCEPTION_EXECUTE_HANDLER;
}

const bool kEndsOnCrash = [] {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(EndOnCrash);
  return true;
}();

}  // namespace
