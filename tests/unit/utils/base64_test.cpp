// Standard base64 decoding: every length of a last group, and each way a text can be malformed.

#include <gtest/gtest.h>

#include "utils/formats/base64.hpp"

namespace {

// An empty error means success; where one is expected, bytes is empty, as no partial output is
// returned.
struct Case {
  std::string text, bytes, error;
};

// Takes the decoder as a function pointer, so both variants run through the same checks.
template <std::size_t N>
void ExpectDecoded(vandrel::Result<std::string> (*decode)(std::string_view), const Case (&cases)[N]) {
  for (const Case& c : cases) {
    vandrel::Result<std::string> got = decode(c.text);
    EXPECT_EQ(got.err.Message(), c.error) << c.text;
    EXPECT_EQ(got.value, c.bytes) << c.text;
  }
}

// An incomplete last group is reported at its first character: QUJDQ fails at 4. A wrong character
// is reported at its own position. In /x== the four bits left over after the first byte are not
// zero, and they are ignored.
TEST(Base64Decode, Table) {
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
      {"/x==", "\xff", ""},
  };
  ExpectDecoded(utils::Base64Decode, cases);
}

// Line breaks anywhere are skipped, and still counted in the position of an error.
TEST(Base64DecodeSkippingLineBreaks, Table) {
  // In the fifth row the line break takes position 4, so the lone Q is reported at 5. A space is
  // no line break and stays an error.
  const Case cases[] = {
      {"\r\n", "", ""},
      {"QU\r\nJD\n", "ABC", ""},
      {"\nQQ=\n=", "A", ""},
      {"QU\nJ", "", "illegal base64 data at input byte 0"},
      {"QUJD\nQ", "", "illegal base64 data at input byte 5"},
      {"Q\nU-D", "", "illegal base64 data at input byte 3"},
      {"QUJD ", "", "illegal base64 data at input byte 4"},
  };
  ExpectDecoded(utils::Base64DecodeSkippingLineBreaks, cases);
}

}  // namespace
