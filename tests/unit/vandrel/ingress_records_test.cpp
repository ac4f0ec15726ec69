// The ingress configuration records and the authentication providers inside them.
#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "vandrel/model_ingress_configuration.hpp"

namespace vandrel {
namespace {

using record_test::Reencode;
using record_test::RunTable;

// One document reaches the nested records too: a component holds a list of ingresses, and a list
// of providers stands beside the components. "bob" has an empty password, which is a value of its
// own and not the same as having none.
TEST(IngressRecords, FullFixtureRoundTrips) {
  record_test::ExpectFullRoundTrip<IngressConfiguration>(R"({
    "components": [{"name": "web", "ingresses": [{
      "port": 8080, "provider": "public", "auth_provider": "staff", "allowed_ips": ["10.0.0.0/8", "192.0.2.1"],
      "host": "web", "fqdn": "www.example.test", "path": "/app", "sticky": true}]}],
    "local_auth_providers": [{
      "name": "staff", "type": "oidc", "user_name_header": "X-User", "users": {"bob": "", "ann": "pw1"},
      "oidc_discovery_url": "https://id.example.test/.well-known/openid-configuration", "tls_verify": true,
      "client_id": "cid", "client_secret": "cs", "oauth_callback_uri": "/oauth2/callback",
      "oauth_scopes": ["openid", "email"], "groups": ["ops"]}]
  })");
}

// An absent list, a null list and an empty list are three inputs with two outcomes. Absent and
// null both leave the field unset, so it is not written, while [] sets it and comes back as []. A
// null inside a list is still an element: it decodes to a record with nothing set and is written
// as {}.
TEST(IngressRecords, Configuration) {
  RunTable(Reencode<IngressConfiguration>,
           {
               {"{}", "{}"},
               {R"({"components":[]})", R"({"components":[]})"},
               {R"({"components":null,"local_auth_providers":null})", "{}"},
               // Every depth keeps its own extra keys.
               {R"({"w":4,"components":[{"y":2,"ingresses":[{"x":1}]}],"local_auth_providers":[{"z":3}]})",
                R"({"components":[{"ingresses":[{"x":1}],"y":2}],"local_auth_providers":[{"z":3}],"w":4})"},
               {R"({"components":[null,{"ingresses":[null]}]})", R"({"components":[{},{"ingresses":[{}]}]})"},
               {R"({"components":{}})",
                "error: json: cannot unmarshal object into field IngressConfiguration.components of type []IngressComponent"},
           });
  // The setter follows the same rule as the decoder: an empty list counts as set, so the key is
  // written.
  IngressConfiguration config;
  config.SetComponents({});
  EXPECT_EQ(config.MarshalJSON().value, R"({"components":[]})");
}

// The port is checked only as an int32. -2147483648 is the lowest value that fits and is kept
// although it is negative, and 2147483648 is one above the highest and fails. 80.5 is refused and
// not cut to 80.
TEST(IngressRecords, Entry) {
  RunTable(Reencode<IngressComponentConfiguration>,
           {
               {R"({"port":8080,"host":"h"})", R"({"host":"h","port":8080})"},
               {R"({"port":-2147483648})", R"({"port":-2147483648})"},
               {R"({"port":2147483648})",
                "error: json: cannot unmarshal number 2147483648 into field IngressComponentConfiguration.port of type int32"},
               {R"({"port":80.5})",
                "error: json: cannot unmarshal number 80.5 into field IngressComponentConfiguration.port of type int32"},
               {R"({"allowed_ips":"10.0.0.1"})",
                "error: json: cannot unmarshal string into field IngressComponentConfiguration.allowed_ips of type []string"},
           });

  // An entry filled through its setters must encode to the same text as the decoded one in the
  // first row of the table.
  IngressComponentConfiguration entry;
  entry.SetPort(8080);
  entry.SetHost("h");
  EXPECT_EQ(entry.MarshalJSON().value, R"({"host":"h","port":8080})");
  EXPECT_EQ(entry.GetPath(), "");
  // In the text below the host is valid and stands ahead of the port that overflows, so comparing
  // with this copy shows that a failed decoding does not leave "other" behind.
  const IngressComponentConfiguration before = entry;
  EXPECT_TRUE(entry.UnmarshalJSON(R"({"host":"other","port":2147483648})"));
  EXPECT_EQ(entry, before);
}

// A null password becomes the empty string, but a null map unsets the whole field. The two
// failures name different types: a bad password is reported against string, the type of the
// element, and a wrong container against the whole map type.
TEST(IngressRecords, ProviderUsers) {
  RunTable(Reencode<AuthProvider>,
           {
               {R"({"users":{"b":null,"a":"p"}})", R"({"users":{"a":"p","b":""}})"},
               {R"({"users":{}})", R"({"users":{}})"},
               {R"({"users":null})", "{}"},
               {R"({"users":{"a":1}})", "error: json: cannot unmarshal number into field AuthProvider.users of type string"},
               {R"({"users":["a"]})",
                "error: json: cannot unmarshal array into field AuthProvider.users of type map[string]string"},
           });

  AuthProvider provider;
  ASSERT_FALSE(provider.UnmarshalJSON(R"({"name":"staff","users":{"a":"p","b":null}})"));
  EXPECT_EQ(provider.GetUsers(), (Map<std::string>{{"a", "p"}, {"b", ""}}));
  // Users decoded from the platform are held in the field, never among the extra keys.
  EXPECT_TRUE(provider.AdditionalProperties.empty());

  // Decoding replaces the record and does not merge into it: this text has no name, so "staff"
  // from the decoding before is gone as well and the result is {}.
  ASSERT_FALSE(provider.UnmarshalJSON(R"({"users":null})"));
  EXPECT_FALSE(provider.HasUsers());
  EXPECT_EQ(provider.MarshalJSON().value, "{}");

  // An extra key "users" is what is written, null passwords and all, whether the field is set or not.
  provider.AdditionalProperties["users"] = nlohmann::json{{"a", nullptr}};
  EXPECT_EQ(provider.MarshalJSON().value, R"({"users":{"a":null}})");
  // The field now holds two users, yet the output below does not change, because the extra key of
  // the same name takes its place whole.
  provider.SetUsers({{"a", "secret"}, {"c", "x"}});
  EXPECT_EQ(provider.MarshalJSON().value, R"({"users":{"a":null}})");
}

}  // namespace
}  // namespace vandrel
