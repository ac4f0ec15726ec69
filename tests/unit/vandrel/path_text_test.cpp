// Names beyond ASCII between the program's UTF-8 text and the system's paths.

#include "base/path_text.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/temp_dir.hpp"

namespace {

// Profile folders, files given to --file and a manifest as users name them.
const std::u8string kNonAsciiNames[] = {u8"Jürgen",  u8"Иван",     u8"张伟",
                                        u8"clé.txt", u8"日本.txt", u8"manifest-ü.yaml"};

std::string Utf8(const std::u8string& text) { return std::string(text.begin(), text.end()); }

// The standard library's own UTF-8 path stands for the file the system knows by that name; a
// path read in another encoding would name another file.
TEST(PathText, NamesTheFileOfThatNameAndReadsBackAsGiven) {
  support::TempDir dir;
  const std::filesystem::path folder = vandrel::PathFromUtf8(dir.Path());
  std::set<std::string> made;
  for (const std::u8string& name : kNonAsciiNames) {
    const std::string text = Utf8(name);
    SCOPED_TRACE(text);
    EXPECT_EQ(vandrel::PathFromUtf8(text).native(), std::filesystem::path(name).native());
    EXPECT_EQ(vandrel::Utf8FromPath(std::filesystem::path(name)), text);

    const std::filesystem::path file = folder / vandrel::PathFromUtf8(text);
    std::ofstream(file) << text;
    EXPECT_EQ(vandrel::Utf8FromPath(file.filename()), text);
    made.insert(text);
  }
  std::set<std::string> listed;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    listed.insert(vandrel::Utf8FromPath(entry.path().filename()));
  }
  EXPECT_EQ(listed, made);
}

}  // namespace
