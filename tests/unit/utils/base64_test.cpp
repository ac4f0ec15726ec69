// Standard base64 decoding: every length of a last group, and each way a text can be malformed.

#include <gtest/gtest.h>

#include "utils/base64.hpp"

namespace {

TEST(Base64Decode, Table) {
  struct Case {
    std::string text, bytes, error;
  };
  const Case cases[] = {
      {"", "", ""},
      {"QQ==", "A", ""},
      {"QUI=", "AB", ""},
      {"QUJD", "ABC", ""},
      {"AP8=", std::string("\x00\xff", 2), ""},
      {"+/+/", "\xfb\xff\xbf", ""},
      {"QQ", "", "illegal base64 data at input byte 0"},
      {"QUJDQ", "", "illegal base64 data at input byte 4"},
      {"Q===", "", "illegal base64 data at input byte 1"},
      {"QQ=A", "", "illegal base64 data at input byte 3"},
      {"QQ==QUJD", "", "illegal base64 data at input byte 2"},
      {"QU-D", "", "illegal base64 data at input byte 2"},
      {"QUJD\n", "", "illegal base64 data at input byte 4"},
  };
  for (const Case& c : cases) {
    utils::Base64Result got = utils::Base64Decode(c.text);
    EXPECT_EQ(got.err.Message(), c.error) << c.text;
    EXPECT_EQ(got.bytes, c.bytes) << c.text;
  }
}

}  // namespace
