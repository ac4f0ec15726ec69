/*
 * Checks which server URL a configuration yields for an operation, and the defaults a new
 * configuration starts with. Tables pair a context with the expected URL or error, and one helper
 * runs each row through ServerURLWithContext for the same operation. A context can carry a server
 * index and variable values, either for all operations or keyed by operation; the keyed ones win
 * when they hold the operation asked for. Every test builds its own configuration, so changed
 * server lists do not leak.
 */
#include "vandrel/configuration.hpp"

#include <gtest/gtest.h>

namespace {

using vandrel::Context;
using vandrel::ServerConfiguration;
using vandrel::ServerConfigurations;
using Vars = std::map<std::string, std::string>;

// Maps keyed by operation apply only if they contain exactly this text; the tables use other names
// to test the fallback.
const char* kOp = "DefaultAPIService.UsersGet";

// One of url and error is empty in each row: a failed selection must return no URL, and a
// successful one no error.
struct Case {
  const char* name;
  Context ctx;
  std::string url;
  std::string error;
};

// The array length is deduced, so rows can be added without keeping a count.
template <size_t N>
void ExpectSelections(const vandrel::Configuration& cfg, const Case (&cases)[N]) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = cfg.ServerURLWithContext(c.ctx, kOp);
    EXPECT_EQ(result.value, c.url);
    EXPECT_EQ(result.err.Message(), c.error);
  }
}

// The two default servers have indices 0 and 1, and the range error names the last valid index,
// not the count: index 2 gives "out of range 1". A value of the wrong type is an error, not a
// reason to fall back; a map that merely lacks the operation does fall back.
TEST(ServerURLWithContext, DefaultServersByContext) {
  auto cfg = vandrel::NewConfiguration();
  std::map<std::string, int> otherOp = {{"PipelineAPIService.Other", 0}};
  std::map<std::string, Vars> otherVars = {{"PipelineAPIService.Other", {}}};
  Case cases[] = {
      {"background", Context(), "https://api.vandrel.invalid/v1", ""},
      {"index 1", Context().WithValue(vandrel::ContextServerIndex, 1), "http://localhost:8080/v1", ""},
      {"index 2", Context().WithValue(vandrel::ContextServerIndex, 2), "", "index 2 out of range 1"},
      {"index -1", Context().WithValue(vandrel::ContextServerIndex, -1), "", "index -1 out of range 1"},
      {"text index", Context().WithValue(vandrel::ContextServerIndex, std::string("1")), "",
       "Invalid type string should be int"},
      {"operation index wins",
       Context().WithValue(vandrel::ContextServerIndex, 0).WithValue(vandrel::ContextOperationServerIndices,
                                                                     std::map<std::string, int>{{kOp, 1}}),
       "http://localhost:8080/v1", ""},
      {"operation map without the key falls back",
       Context().WithValue(vandrel::ContextServerIndex, 1).WithValue(vandrel::ContextOperationServerIndices, otherOp),
       "http://localhost:8080/v1", ""},
      {"operation indices of a wrong type", Context().WithValue(vandrel::ContextOperationServerIndices, Vars{}), "",
       "Invalid type map[string]string should be map[string]int"},
      {"variables of a wrong type", Context().WithValue(vandrel::ContextServerVariables, 7), "",
       "ctx value of ContextServerVariables has invalid type int should be map[string]string"},
      {"operation variables of a wrong type", Context().WithValue(vandrel::ContextOperationServerVariables, Vars{}), "",
       "ctx value of ContextOperationServerVariables has invalid type map[string]string should be "
       "map[string]map[string]string"},
      {"operation variables without the key", Context().WithValue(vandrel::ContextOperationServerVariables, otherVars),
       "https://api.vandrel.invalid/v1", ""},
      {"a key of another type does not collide", Context().WithValue(std::string("auth serverIndex"), 1),
       "https://api.vandrel.invalid/v1", ""},
  };
  ExpectSelections(*cfg, cases);
  EXPECT_EQ(cfg->ServerURLWithContext(std::nullopt, kOp).value, "https://api.vandrel.invalid/v1");
}

// Presence of the key decides, not the content of the list. With an empty list the default index 0
// is checked against a last index of 0 - 1, hence "out of range -1"; operations without an entry
// still use the general servers.
TEST(ServerURLWithContext, PresentOperationListWinsEvenWhenEmpty) {
  auto cfg = vandrel::NewConfiguration();
  cfg->OperationServers[kOp] = {};
  EXPECT_EQ(cfg->ServerURLWithContext(std::nullopt, kOp).err.Message(), "index 0 out of range -1");
  EXPECT_EQ(cfg->ServerURLWithContext(std::nullopt, "DefaultAPIService.Other").value, "https://api.vandrel.invalid/v1");
}

TEST(ServerURLWithContext, PlaceholdersAndTheirAllowedValues) {
  auto cfg = vandrel::NewConfiguration();
  // The placeholder appears twice to show that each occurrence is filled in, and {undeclared} has
  // no variable, so it stays in the URL as it is. The last two values of the variable are its
  // default and its allowed list.
  ServerConfiguration regional{"https://{region}.x/v1/{region}/{undeclared}", "", {{"region", {"", "eu", {"eu", "us"}}}}};
  ServerConfiguration open{"http://{host}/v1", "", {{"host", {"", "localhost", {}}}}};
  cfg->Servers = {regional, open};
  using OpVars = std::map<std::string, Vars>;
  // In the row on replacing as a whole, region "ap" alone would be refused. The operation's entry
  // is empty but present, so it hides "ap" and the default "eu" applies. An empty allowed list
  // accepts any value, as "h:1" shows, and a variable the server does not declare is ignored.
  Case cases[] = {
      {"default", Context(), "https://eu.x/v1/eu/{undeclared}", ""},
      {"allowed", Context().WithValue(vandrel::ContextServerVariables, Vars{{"region", "us"}, {"other", "x"}}),
       "https://us.x/v1/us/{undeclared}", ""},
      {"refused", Context().WithValue(vandrel::ContextServerVariables, Vars{{"region", "ap"}}), "",
       "the variable region in the server URL has invalid value ap. Must be [eu us]"},
      {"operation variables replace the others as a whole",
       Context()
           .WithValue(vandrel::ContextServerVariables, Vars{{"region", "ap"}})
           .WithValue(vandrel::ContextOperationServerVariables, OpVars{{kOp, {}}}),
       "https://eu.x/v1/eu/{undeclared}", ""},
      {"any value without a list",
       Context().WithValue(vandrel::ContextServerIndex, 1).WithValue(vandrel::ContextServerVariables, Vars{{"host", "h:1"}}),
       "http://h:1/v1", ""},
  };
  ExpectSelections(*cfg, cases);
}

TEST(Configuration, DefaultsAndKeys) {
  auto cfg = vandrel::NewConfiguration();
  ASSERT_EQ(cfg->Servers.size(), 2u);
  EXPECT_EQ(cfg->Servers[0].Description, "No description provided");
  EXPECT_EQ(cfg->Servers[1].Description, "No description provided");
  EXPECT_TRUE(cfg->DefaultHeader.empty());
  EXPECT_FALSE(cfg->Debug);
  EXPECT_EQ(cfg->HTTPClient, nullptr);
  cfg->AddDefaultHeader("Authorization", "a");
  cfg->AddDefaultHeader("Authorization", "b");
  // Adding a header under an existing name replaces its value.
  EXPECT_EQ(cfg->DefaultHeader, (Vars{{"Authorization", "b"}}));
  EXPECT_EQ(vandrel::ContextOperationServerVariables.String(), "auth serverOperationVariables");
  EXPECT_EQ(vandrel::ContextAccessToken.String(), "auth accesstoken");
  // Arguments arrive as text and fill the verbs in order, %d included, and "%%" yields a single
  // percent sign.
  EXPECT_EQ(vandrel::reportError("%s returned %v (%d%%)", {"/p", "404 Not Found", "1"}).Message(),
            "/p returned 404 Not Found (1%)");
}

}  // namespace
