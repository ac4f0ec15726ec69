// What a record read from the platform gives back when written as a request body: the numbers of
// its extra keys with the digits they were written with, through either reader, and the declared
// fields read as null as null, while output keeps the fields' own rules.
#include <gtest/gtest.h>

#include "vandrel/json_codec.hpp"
#include "vandrel/records.hpp"

namespace vandrel {
namespace {

std::string Resent(std::string_view text) {
  User user;
  if (Error err = FromJsonText(text, user)) return "error: " + err.Message();
  return ToJsonText(user, ReadNulls::AsNull).value;
}

TEST(PassThrough, NumbersKeepTheirDigits) {
  const std::string head = R"({"name":"n","uid":"u","x":)";
  for (std::string number :
       {"1.10", "-0", "1e400", "-1E+400", "1e-400", "3.141592653589793238462643383279", "1E2", "-0.0", "0e0", "100.0",
        "1.5", "0", "-7", "18446744073709551616", "[0e0,1e400,0e0,2.50]", R"({"s":"-0","z":0})", "[0,-0]"}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(Resent(head + number + "}"), head + number + "}");
  }
  // A whole-number field reads -0 as zero, and 1e400 beside it fails nothing.
  DeployedScaling scaling;
  EXPECT_FALSE(FromJsonText(R"({"min":-0,"x":1e400})", scaling));
  EXPECT_EQ(scaling.GetMin(), 0);
  EXPECT_EQ(ToJsonText(scaling).value, R"({"min":0,"x":1e400})");
}

TEST(PassThrough, DeclaredNullsGoBackAsNullUnlessChanged) {
  const std::string read = R"({"uid":null,"name":"n","email":null})";
  EXPECT_EQ(Resent(read), R"({"email":null,"name":"n","uid":null})");
  User user;
  ASSERT_FALSE(FromJsonText(read, user));
  EXPECT_EQ(ToJsonText(user).value, R"({"name":"n","uid":""})");
  user.SetEmail("e");
  EXPECT_EQ(ToJsonText(user, ReadNulls::AsNull).value, R"({"email":"e","name":"n","uid":null})");
  // Nested records and list elements keep theirs too.
  List<User> users;
  ASSERT_FALSE(FromJsonText(R"([{"uid":"a","name":"n","email":null}])", users));
  EXPECT_EQ(ToJsonText(users, ReadNulls::AsNull).value, R"([{"email":null,"name":"n","uid":"a"}])");
}

}  // namespace
}  // namespace vandrel
