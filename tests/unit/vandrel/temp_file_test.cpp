/*
 * Creates two temporary files with the same argument and checks that their names differ and that
 * each exists, is empty and can be written and read back through its open handle.
 */
#include "vandrel/temp_file.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

TEST(TempFileTest, EachCallGetsANewEmptyFileOpenForWritingAndReading) {
  vandrel::Result<vandrel::TempFile> first = vandrel::CreateTempFile("Answer");
  vandrel::Result<vandrel::TempFile> second = vandrel::CreateTempFile("Answer");
  ASSERT_FALSE(first.err) << first.err.Message();
  ASSERT_FALSE(second.err) << second.err.Message();
  EXPECT_NE(first.value.Name, second.value.Name);

  for (const vandrel::TempFile* temp : {&first.value, &second.value}) {
    // The name is UTF-8 on every system.
    const std::filesystem::path path(std::u8string(temp->Name.begin(), temp->Name.end()));
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << temp->Name;
    EXPECT_EQ(std::filesystem::file_size(path), 0u) << temp->Name;
    std::FILE* file = temp->File.get();
    ASSERT_GE(std::fputs("body", file), 0);
    // A stream must be repositioned between writing and reading.
    ASSERT_EQ(std::fseek(file, 0, SEEK_SET), 0);
    // Zeroed and larger than the text, so the four bytes read end in a null.
    char read[8] = {};
    EXPECT_EQ(std::fread(read, 1, sizeof read, file), 4u);
    EXPECT_EQ(std::string(read), "body");
    std::error_code ec;
    // The error code keeps a failed removal from throwing while the file is still open.
    std::filesystem::remove(path, ec);
  }
}

}  // namespace
