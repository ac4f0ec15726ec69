// Runs the Windows build of the program under Wine as the black-box tests run the Linux one: the
// arguments and standard streams as given, the home of the run as the user's profile folder. The
// program is the one WINE_LAUNCHER_EXE names; Wine is WINE_LAUNCHER_WINE, or Debian's. The
// process becomes Wine's, so that a signal or a kill of the test reaches the program itself.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const char* exe = std::getenv("WINE_LAUNCHER_EXE");
  if (exe == nullptr || *exe == '\0') {
    std::fprintf(stderr, "vandrel-under-wine: WINE_LAUNCHER_EXE names no program\n");
    return 127;
  }
  const char* named = std::getenv("WINE_LAUNCHER_WINE");
  const std::string wine = named != nullptr && *named != '\0' ? named : "/usr/lib/wine/wine64";
  const std::string program = exe;

  // A Windows program finds its home in USERPROFILE, as a Windows path: Wine shows the Linux root
  // as drive Z:. HOME goes, so that the program cannot take the Linux path for its own.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    std::string profile = std::string("Z:") + home;
    for (char& c : profile) {
      if (c == '/') c = '\\';
    }
    setenv("USERPROFILE", profile.c_str(), 1);
    unsetenv("HOME");
  }
  unsetenv("WINE_LAUNCHER_EXE");
  unsetenv("WINE_LAUNCHER_WINE");

  std::vector<char*> args;
  args.push_back(const_cast<char*>(wine.c_str()));
  args.push_back(const_cast<char*>(program.c_str()));
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execv(wine.c_str(), args.data());
  std::fprintf(stderr, "vandrel-under-wine: cannot run %s: %s\n", wine.c_str(), std::strerror(errno));
  return 127;
}
