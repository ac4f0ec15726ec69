#include "base/text.hpp"

#include <gtest/gtest.h>

namespace {

// Each trim takes exactly its own set off both ends and keeps the inside as it is.
TEST(Text, TrimsTakeTheirOwnSet) {
  const std::string mixed = "\v\f\r\n \tin \t\r\nside\t \n\r\f\v";
  EXPECT_EQ(vandrel::TrimHTTPSpace(mixed), mixed);
  EXPECT_EQ(vandrel::TrimHTTPSpace(" \t in \t side \t "), "in \t side");
  EXPECT_EQ(vandrel::TrimSpace(mixed), "in \t\r\nside");
  EXPECT_EQ(vandrel::TrimAny(mixed, "\v\f"), "\r\n \tin \t\r\nside\t \n\r");
  for (const char* blank : {"", " ", "\t \t"}) {
    EXPECT_EQ(vandrel::TrimHTTPSpace(blank), "");
    EXPECT_EQ(vandrel::TrimSpace(blank), "");
  }
}

// Only ASCII letters change, so a UTF-8 name keeps its bytes.
TEST(Text, LowerIsAscii) {
  EXPECT_EQ(vandrel::Lower("Sec-WebSocket-Accept"), "sec-websocket-accept");
  EXPECT_EQ(vandrel::Lower("\xC3\x84@[`{Z"), "\xC3\x84@[`{z");
}

// A value up to the limit comes back whole; a longer one is cut after 200 characters, a UTF-8
// sequence counting as one and never split.
TEST(Text, EchoedCutsAfterTwoHundredCharacters) {
  const std::string exact(200, 'x');
  EXPECT_EQ(vandrel::Echoed(exact), exact);
  EXPECT_EQ(vandrel::Echoed(std::string(1 << 20, 'x')), exact + "\u2026");
  std::string umlauts;
  for (int i = 0; i < 201; ++i) umlauts += "\xC3\xA4";
  EXPECT_EQ(vandrel::Echoed(umlauts), umlauts.substr(0, 400) + "\u2026");
  EXPECT_EQ(vandrel::Echoed(""), "");
}

}  // namespace
