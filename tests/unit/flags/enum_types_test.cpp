/*
 * Puts four string-valued flag types through one shared check. The template takes a table of words
 * per type: a fresh value must print as empty, take each accepted word unchanged, and answer each
 * refused word with one fixed message. The single test supplies the tables, whose refused words
 * differ from good ones by case, by a space or by spelling.
 */
#include <gtest/gtest.h>

#include "flags/method.hpp"
#include "flags/output.hpp"
#include "flags/role.hpp"
#include "flags/stage.hpp"

namespace {

struct Case {
  std::vector<std::string> accepted;
  std::vector<std::string> refused;
  std::string type;
  std::string refusal;
};

template <class T>
void Check(const Case& c) {
  T value;
  EXPECT_EQ(value.String(), "");
  EXPECT_EQ(value.Type(), c.type);
  for (const std::string& word : c.accepted) {
    EXPECT_FALSE(value.Set(word)) << word;
    EXPECT_EQ(value.String(), word);
  }
  // The accepted loop has to run first: its last word, "OPTIONS" for Method, is the one the
  // refusals must leave in place.
  std::string before = value.String();
  for (const std::string& word : c.refused) {
    EXPECT_EQ(value.Set(word).Message(), c.refusal) << "'" << word << "'";
    EXPECT_EQ(value.String(), before) << "a refused word leaves the value";
  }
}

TEST(EnumTypes, AcceptExactWordsOnly) {
  Check<flags::Method>({{"GET", "POST", "PUT", "DELETE", "HEAD", "PATCH", "OPTIONS"},
                        {"patch", " GET", "GET ", "", "CONNECT"},
                        "Method",
                        "must be one of 'GET', 'POST', 'PUT', 'DELETE', 'HEAD', 'PATCH' or 'OPTIONS'"});
  Check<flags::Role>({{"member", "owner"}, {"Owner", "admin", " member"}, "Role", "must be one of 'member' or 'owner'"});
  Check<flags::Stage>({{"dev", "qa", "prod"}, {"production", "Dev", "qa "}, "StageType",
                       "must be one of 'dev', 'qa' or 'prod'"});
  Check<flags::Output>({{"table", "json", "yaml"}, {"JSON", "yml", " json"}, "Output",
                        "must be one of 'table', 'json' or 'yaml'"});
}

}  // namespace
