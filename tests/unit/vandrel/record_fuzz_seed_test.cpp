// Runs the record decoding fuzz body over its seeds, so that every build checks them.
#include <gtest/gtest.h>

#include "fuzz/record_decode_fuzz_body.hpp"

namespace {

TEST(RecordFuzzSeeds, DecodeEncodeDecodeIsStable) {
  const std::string texts[] = {
      R"({"key":"k1","secret":"s<&>","active":true,"created":"2026-01-02T03:04:05.500+01:00","note":{"n":10,"x":[1.5,null]}})",
      R"({"uid":"u","name":"n","UID":"x","Uid":null,"big":123456789012345678901234,"f":-0.0})",
      R"({"messages":[{"type":"ok","context":{"a":[1e300,1e-300,"\u2028"]}}],"MESSAGES":null,"Type":"t"})",
      R"([{"type":"w","code":"c","message":"\u0000\ud83d\ude00"}])",
      R"({"uid":"u","name":"n","EMAIL":"e","email":null})",
      R"({"messages":null,"Messages":[{"type":"x"}]})",
      "null", "[]", "{}", "[null]", "{\"a\":", "\xff",
  };
  std::vector<std::string> all(std::begin(texts), std::end(texts));
  // As deep as the reader allows: the record's object and 999 arrays.
  all.push_back(R"({"uid":"u","name":"n","x":)" + std::string(999, '[') + std::string(999, ']') + "}");
  for (const auto& text : all) {
    for (std::uint8_t pick = 0; pick < 2 * fuzz::RecordCount(); ++pick) {
      std::string input = std::string(1, static_cast<char>(pick)) + text;
      EXPECT_EQ(fuzz::CheckInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), "")
          << int(pick) << " " << text;
    }
  }
}

}  // namespace
