// "vandrel info": the program, its build and who is logged in, read from the stored ID token
// without any request.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_jwt.hpp"
#include "support/fake_platform.hpp"
#include "support/vandrel_runner.hpp"

namespace {

using testing::HasSubstr;

// Display columns of a line of box characters and ASCII.
std::size_t columns(const std::string& line) {
  std::size_t n = 0;
  for (unsigned char c : line) n += (c & 0xC0) != 0x80;
  return n;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Not signed: info reads the claims without verification.
std::string unsignedToken(const nlohmann::json& claims) {
  return support::MakeJwt({{"alg", "RS256"}, {"kid", "k1"}}, claims, [](const std::string&) { return "sig"; });
}

class Info : public testing::Test {
 protected:
  void SetUp() override { platform.Start(); }
  void TearDown() override { platform.Stop(); }

  void StoreIdToken(const std::string& token) {
    support::Vandrel(home).WriteConfig({{"token", {{"id_token", token}}}});
  }
  support::RunResult Run(std::vector<std::string> args) { return support::Vandrel::Against(platform, home).Run(std::move(args)); }

  support::FakePlatform platform;
  support::TempDir home;
};

TEST_F(Info, PrintsTheProgramAndItsBuild) {
  auto result = Run({"info"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::vector<std::string> out = lines(result.out);
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out[1], std::string(32, ' ') + "Vandrel" + std::string(32, ' '));

  std::string location = support::ProgramLocation();
  std::vector<std::string> rows = {"Author: Oxbrenna GmbH", "Version: test-version", "Built: 2026-01-01T00:00:00Z",
                                   "Commit: test-commit",   "Location: " + location};
  std::size_t at = 0;
  for (const std::string& row : rows) {
    std::size_t found = result.out.find("| " + row + " ", at);
    ASSERT_NE(found, std::string::npos) << row << "\n" << result.out;
    at = found;
  }
  EXPECT_THAT(result.out, testing::ContainsRegex("\\| Runtime: [^\n]+ " + support::ProgramSystem() +
                                                    " amd64 (gcc|clang) +\\|\n\\| You are not logged in\\. +\\|"));

  // One box: every line from its top to its bottom has the same width.
  auto top = std::find_if(out.begin(), out.end(), [](const std::string& l) { return l.rfind("┌", 0) == 0; });
  ASSERT_NE(top, out.end());
  EXPECT_EQ(*top, "┌" + [&] {
    std::string bar;
    for (std::size_t i = 0; i < columns(*top) - 2; ++i) bar += "─";
    return bar;
  }() + "┐");
  for (auto line = top; line != out.end() && line->rfind("└", 0) != 0; ++line) EXPECT_EQ(columns(*line), columns(*top)) << *line;

  EXPECT_TRUE(platform.Requests().empty());
  EXPECT_EQ(Run({"version"}).out, result.out);
  EXPECT_EQ(Run({"about"}).out, result.out);
}

TEST_F(Info, LoginStatusFromTheStoredIdToken) {
  struct Case {
    std::string token;
    std::string status;
  } cases[] = {
      {"nil", "You are not logged in."},
      {"not.a.token", "You are not logged in."},
      // Expired: the claims are shown all the same.
      {unsignedToken({{"name", "Ann"}, {"email", "a@x"}, {"exp", 1000}}), "You are logged in: Ann (a@x)"},
      {unsignedToken({{"sub", "u1"}}), "You are still logged in: email"},
  };
  for (const Case& c : cases) {
    StoreIdToken(c.token);
    auto result = Run({"info"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(result.out, HasSubstr("| " + c.status + " ")) << c.token;
  }
  // Not verified, so no key set or discovery was asked for.
  EXPECT_TRUE(platform.Requests().empty());
}

TEST_F(Info, TakesNoVersionFlag) {
  auto result = Run({"info", "--version"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(result.err, HasSubstr("unknown flag: --version"));
}

}  // namespace
