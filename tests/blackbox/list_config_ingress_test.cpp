// "vandrel list config-ingress" and "vandrel list config-ingress-auth" against the fake platform.

#include "list_cases.hpp"

namespace {

using list_cases::Case;
using list_cases::Denied;
using list_cases::Empty;
using list_cases::Ok;

// The path without /v1, because list_cases::Run puts that in front when it scripts an answer. The
// strings below are built from this one, and initialization in one source file follows the order
// of definition, so this has to stay first.
const std::string kIngresses = "/pipeline/projects/p1/stages/st/configs/cfg/ingresses";
const std::string kOptions = kIngresses + "/options/component";
// Expected requests carry the method and the /v1 that the platform records, unlike the two paths
// above, which are for scripting.
const std::string kGet = "GET /v1" + kIngresses;
const std::string kPost = "POST /v1" + kOptions;

// A component with two entries (one without port and sticky), one without entries, one without a
// name; providers with secrets that the table must not show.
const std::string kIngressComponents =
    R"([{"name":"web","ingresses":[{"host":"www","port":8080,"path":"/","provider":"public","auth_provider":"sso",)"
    R"("allowed_ips":["10.0.0.0/8","1.2.3.4"],"sticky":false},{"fqdn":"shop.example.com","sticky":true}]},)"
    R"({"name":"idle"},{"ingresses":[{"host":"anon","port":80}]}])";
// Four providers for four shapes of the details cell: sso with many fields, basic with users out
// of alphabetical order, bare with an empty users map, and one with neither name nor fields. The
// false in tls_verify is a value to be shown, not the same as a missing field.
const std::string kProviders =
    R"([{"name":"sso","type":"oidc","oidc_discovery_url":"https://id.example.com/.well-known","client_id":"cli",)"
    R"("client_secret":"s3cret","oauth_callback_uri":"https://www.x/cb","oauth_scopes":["openid","email"],)"
    R"("groups":["g"],"tls_verify":false},)"
    R"({"name":"basic","type":"basic_auth","users":{"zed":"pw-z","amy":"pw-a"},"user_name_header":"X-User"},)"
    R"({"name":"bare","type":"basic_auth","users":{}},{"type":"oidc"}])";
// One record for both commands: config-ingress prints its components and config-ingress-auth its
// local_auth_providers, each from the same GET.
const std::string kRecord = R"({"components":)" + kIngressComponents + R"(,"local_auth_providers":)" + kProviders + "}";

// The config name is followed by project and stage in brackets. The same line is expected for a
// 404, an empty component list and a null record, with exit status 0 each time.
const std::string kNoIngresses = " WARNING  No ingresses found for config 'cfg (p1/st)'\n";
const std::string kNoProviders = " WARNING  No ingress auth providers found for config 'cfg (p1/st)'\n";
// A 404 that even carries an error message: nothing is configured there.
const support::Answer kNotFound =
    support::Answer::Json(404, R"({"messages":[{"type":"error","message":"no ingress config"}]})");

// Reads the entries without asking for setup details. Failed reads other than the 404 end with
// status 1, and without a message from the platform the status line, such as 500 Internal Server
// Error, takes its place.
TEST(ListConfigIngress, Entries) {
  // A component without entries still gets a row, as idle does, and one without a name leaves that
  // cell blank. Sticky prints false when it was sent as false and nothing when it was not sent.
  // The raw formats print the bare component list without the surrounding record, and a field the
  // table has no column for, such as x, is kept. On a 404 even -o json prints the warning instead
  // of an empty list.
  list_cases::Run({
      {"one row per entry, header in its own order",
       {"list", "config-ingress", "cfg", "-p", "p1", "-s", "st"},
       {{kIngresses, Ok(kRecord)}},
       "┌────────────────────────────────────────────────────────────────────────────────────────────────────┐\n"
       "| component | host | fqdn             | port | path | provider | auth | allowed ips         | sticky |\n"
       "| ────────────────────────────────────────────────────────────────────────────────────────────────── |\n"
       "| web       | www  |                  | 8080 | /    | public   | sso  | 10.0.0.0/8, 1.2.3.4 | false  |\n"
       "| web       |      | shop.example.com |      |      |          |      |                     | true   |\n"
       "| idle      |      |                  |      |      |          |      |                     |        |\n"
       "|           | anon |                  | 80   |      |          |      |                     |        |\n"
       "└────────────────────────────────────────────────────────────────────────────────────────────────────┘\n",
       0,
       {kGet}},
      {"json is the components only",
       {"list", "config-ingresses", "cfg", "-p", "p1", "-s", "st", "-o", "json", "--show-details"},
       {{kIngresses, Ok(R"({"components":[{"name":"web","x":1}],"local_auth_providers":[{"name":"sso"}]})")}},
       "[{\"name\":\"web\",\"x\":1}]\n",
       0,
       {kGet}},
      {"yaml is the components only",
       {"list", "config-ingress", "cfg", "-p", "p1", "-s", "st", "-o", "yaml"},
       {{kIngresses, Ok(R"({"components":[{"name":"web","ingresses":[{"port":80}]}],"local_auth_providers":[]})")}},
       "- name: web\n"
       "  ingresses:\n"
       "    - port: 80\n"
       "      additionalproperties: {}\n"
       "  additionalproperties: {}\n"
       "\n"},
      {"not found, messages and all",
       {"list", "config-ingress", "cfg", "-p", "p1", "-s", "st", "-o", "json"},
       {{kIngresses, kNotFound}},
       kNoIngresses},
      {"no components",
       {"list", "config-ingress", "cfg", "-p", "p1", "-s", "st"},
       {{kIngresses, Ok(R"({"components":[],"local_auth_providers":)" + kProviders + "}")}},
       kNoIngresses},
      {"no record",
       {"list", "config-ingress", "cfg", "-p", "p1", "-s", "st", "--show-details"},
       {{kIngresses, Ok("null")}},
       kNoIngresses,
       0,
       {kGet}},
      {"refused read",
       {"list", "config-ingress", "cfg", "-p", "p1", "-s", "st"},
       {{kIngresses, Denied()}},
       "  ERROR   Failed to get config-ingresses: denied\n",
       1},
      {"failed read without messages is an error too",
       {"list", "config-ingress", "cfg", "-p", "p1", "-s", "st", "-o", "json"},
       {{kIngresses, Empty(500)}},
       "  ERROR   Failed to get config-ingresses: 500 Internal Server Error\n",
       1},
      {"argument required",
       {"list", "config-ingress", "-p", "p1", "-s", "st"},
       {},
       "  ERROR   command: accepts 1 arg(s), received 0\n",
       1,
       list_cases::kNoRequest},
      {"stage required",
       {"list", "config-ingress", "cfg", "-p", "p1"},
       {},
       "  ERROR   command: required flag(s) \"stage\" not set\n",
       1,
       list_cases::kNoRequest},
      {"dot config refused",
       {"list", "config-ingress", ".", "-p", "p1", "-s", "st"},
       {},
       "  ERROR   Invalid value \".\" for <config>: \".\" and \"..\" are not names\n",
       1,
       list_cases::kNoRequest},
  });
}

// The command reads the same path as config-ingress, which is why its errors also speak of
// config-ingresses. Whether there is something to list depends on the providers alone: a record
// full of components but without providers gives the warning.
TEST(ListConfigIngress, AuthProviders) {
  // Labels are padded per provider, not per table: the longest one of sso is oidc-discovery-url,
  // so its values start at column 21 of the cell, while those of basic follow user-name-header at
  // column 19. Users appear as sorted names without their values, and an empty users map still
  // prints its label. The JSON case sends type before name and gets them back in alphabetical
  // order.
  list_cases::Run({
      {"details aligned per provider, secrets left out",
       {"list", "config-ingress-auth", "cfg", "-p", "p1", "-s", "st"},
       {{kIngresses, Ok(kRecord)}},
       "┌─────────────────────────────────────────────────────────────────────────────────────┐\n"
       "| auth provider | type       | details                                                |\n"
       "| ─────────────────────────────────────────────────────────────────────────────────── |\n"
       "| sso           | oidc       | oidc-discovery-url: https://id.example.com/.well-known |\n"
       "|               |            | client-id:          cli                                |\n"
       "|               |            | oauth-callback-uri: https://www.x/cb                   |\n"
       "|               |            | oauth-scopes:       openid, email                      |\n"
       "|               |            | groups:             g                                  |\n"
       "|               |            | tls-verify:         false                              |\n"
       "| ─────────────────────────────────────────────────────────────────────────────────── |\n"
       "| basic         | basic_auth | users:            amy, zed                             |\n"
       "|               |            | user-name-header: X-User                               |\n"
       "| ─────────────────────────────────────────────────────────────────────────────────── |\n"
       "| bare          | basic_auth | users:                                                 |\n"
       "| ─────────────────────────────────────────────────────────────────────────────────── |\n"
       "|               | oidc       |                                                        |\n"
       "└─────────────────────────────────────────────────────────────────────────────────────┘\n",
       0,
       {kGet}},
      {"json is the providers as received",
       {"list", "config-ingress-auth", "cfg", "-p", "p1", "-s", "st", "-o", "json"},
       {{kIngresses,
         Ok(R"({"components":[{"name":"web"}],"local_auth_providers":[{"type":"oidc","name":"sso","z":[1]}]})")}},
       "[{\"name\":\"sso\",\"type\":\"oidc\",\"z\":[1]}]\n"},
      {"yaml is the providers as received",
       {"list", "config-ingress-auth", "cfg", "-p", "p1", "-s", "st", "-o", "yaml"},
       {{kIngresses, Ok(R"({"local_auth_providers":[{"name":"b","type":"basic_auth","users":{"u":"h"}}]})")}},
       "- name: b\n"
       "  type: basic_auth\n"
       "  users:\n"
       "    u: h\n"
       "  additionalproperties: {}\n"
       "\n"},
      {"not found, messages and all",
       {"list", "config-ingress-auth", "cfg", "-p", "p1", "-s", "st", "-o", "yaml"},
       {{kIngresses, kNotFound}},
       kNoProviders},
      {"no providers, even with components",
       {"list", "config-ingress-auth", "cfg", "-p", "p1", "-s", "st"},
       {{kIngresses, Ok(R"({"components":)" + kIngressComponents + "}")}},
       kNoProviders},
      {"refused read",
       {"list", "config-ingress-auth", "cfg", "-p", "p1", "-s", "st"},
       {{kIngresses, Denied()}},
       "  ERROR   Failed to get config-ingresses: denied\n",
       1},
      {"failed read without messages is an error too",
       {"list", "config-ingress-auth", "cfg", "-p", "p1", "-s", "st"},
       {{kIngresses, Empty(502)}},
       "  ERROR   Failed to get config-ingresses: 502 Bad Gateway\n",
       1},
      {"argument required",
       {"list", "config-ingress-auth", "-p", "p1", "-s", "st"},
       {},
       "  ERROR   command: accepts 1 arg(s), received 0\n",
       1,
       list_cases::kNoRequest},
  });
}

// Entries with a domain or an auth provider are asked for, one after another; the rest never.
const std::string kDetailed =
    R"({"components":[{"name":"web","ingresses":[{"host":"www","auth_provider":"sso"},{"fqdn":"shop.example.com"},)"
    R"({"host":"plain","port":80}]},{"name":"api","ingresses":[{"fqdn":"api.example.com","auth_provider":"sso"},)"
    R"({"host":"gone","auth_provider":"missing"},{"host":"t","auth_provider":"team"}]}],)"
    R"("local_auth_providers":[{"name":"team","type":"oidc"},{"name":"sso","type":"oidc","client_id":"c"},)"
    R"({"name":"sso","type":"basic_auth"}]})";

// What the platform asks for, by the entry the request names.
support::Answer setupFor(const support::RecordedRequest& request) {
  // A plain text search in the body, so the quoted patterns below match only compact JSON without
  // a blank after the colon.
  auto has = [&](const std::string& text) { return request.body.find(text) != std::string::npos; };
  // The closing quote is part of the pattern, so only a host that is exactly www matches.
  if (has(R"("host":"www")")) {
    return Ok(R"({"dns":{"type":"CNAME","name":"www.p1.example","value":"lb.example"},)"
              R"("oidc":{"oauth_redirect_urls":["https://www/cb","https://www/cb2"]}})");
  }
  // DNS only, with no oidc part, so this entry adds nothing to the redirect table.
  if (has("shop.example.com")) return Ok(R"({"dns":{"type":"A","name":"shop.example.com","value":"1.2.3.4"}})");
  if (has("api.example.com")) {
    // The same record as the shop's and one address already given for the provider.
    return Ok(R"({"dns":{"type":"A","name":"shop.example.com","value":"1.2.3.4"},)"
              R"("oidc":{"oauth_redirect_urls":["https://api/cb","https://www/cb"]}})");
  }
  // The reverse of the shop: redirect addresses but no dns part, so the DNS table gets no row from
  // it.
  if (has(R"("host":"t")")) return Ok(R"({"oidc":{"oauth_redirect_urls":["https://t/cb"]}})");
  // Reached by the entry with host gone, the one asked for in these tests that matches no pattern.
  // It stands for a failure in the middle of the list, since host t is still to come.
  return Empty(500);
}

// What is left of a run once its platform has gone: the program's result and its own list of the
// requests.
struct DetailsRun {
  support::RunResult result;
  std::vector<support::RecordedRequest> requests;
};

// Runs the command on kDetailed with the given extra flags. The platform lives only inside this
// function, so the requests are taken out before it stops.
DetailsRun runDetails(const std::vector<std::string>& flags) {
  support::FakePlatform platform;
  platform.Start();
  platform.Script("GET", "/v1" + kIngresses, Ok(kDetailed));
  // Handle works out an answer per request, where Script gives a fixed one. That is needed because
  // all entries post to the same path and differ only in the body.
  platform.Handle("POST", "/v1" + kOptions, setupFor);
  std::vector<std::string> args{"--access-key", "k:s", "list", "config-ingress", "cfg", "-p", "p1", "-s", "st"};
  args.insert(args.end(), flags.begin(), flags.end());
  // The braces matter: their elements are evaluated from left to right, so Requests() is read
  // after the program has finished. As plain function arguments the two could be evaluated in
  // either order.
  DetailsRun run{support::Vandrel::Against(platform).Run(args), platform.Requests()};
  platform.Stop();
  return run;
}

TEST(ListConfigIngress, DetailsTablesAfterTheEntries) {
  DetailsRun run = runDetails({"--show-details"});
  EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
  // Compared as a whole, so the order of the sections, their headings and the absence of any
  // message about the failed entry are all checked. The entry with host plain has its row in the
  // first table although it is never asked for.
  EXPECT_EQ(run.result.out,
            "┌────────────────────────────────────────────────────────────────────────────────────────────────┐\n"
            "| component | host  | fqdn             | port | path | provider | auth    | allowed ips | sticky |\n"
            "| ────────────────────────────────────────────────────────────────────────────────────────────── |\n"
            "| web       | www   |                  |      |      |          | sso     |             |        |\n"
            "| web       |       | shop.example.com |      |      |          |         |             |        |\n"
            "| web       | plain |                  | 80   |      |          |         |             |        |\n"
            "| api       |       | api.example.com  |      |      |          | sso     |             |        |\n"
            "| api       | gone  |                  |      |      |          | missing |             |        |\n"
            "| api       | t     |                  |      |      |          | team    |             |        |\n"
            "└────────────────────────────────────────────────────────────────────────────────────────────────┘\n"
            "Required DNS entries:\n"
            "┌──────────────────────────────────────────┐\n"
            "| dns type | dns name         | dns value  |\n"
            "| ──────────────────────────────────────── |\n"
            "| CNAME    | www.p1.example   | lb.example |\n"
            "| A        | shop.example.com | 1.2.3.4    |\n"
            "└──────────────────────────────────────────┘\n"
            "Required OAuth redirect URLs:\n"
            "┌─────────────────────────────────────┐\n"
            "| auth provider | oauth redirect urls |\n"
            "| ─────────────────────────────────── |\n"
            "| sso           | https://www/cb      |\n"
            "|               | https://www/cb2     |\n"
            "|               | https://api/cb      |\n"
            "| ─────────────────────────────────── |\n"
            "| team          | https://t/cb        |\n"
            "└─────────────────────────────────────┘\n");
  std::vector<std::string> sent;
  // The GET has no body, so its string ends in the blank, as kGet + " " does below. Bodies are
  // compared as text, which also fixes the alphabetical order of their keys.
  for (const auto& r : run.requests) sent.push_back(r.method + " " + r.target + " " + r.body);
  // The entry as it stands, and the first provider of its name, or none.
  EXPECT_EQ(sent, (std::vector<std::string>{
                      kGet + " ",
                      kPost + R"( {"component":"web","ingress":{"auth_provider":"sso","host":"www"},)"
                              R"("local_auth_provider":{"client_id":"c","name":"sso","type":"oidc"}})",
                      kPost + R"( {"component":"web","ingress":{"fqdn":"shop.example.com"}})",
                      kPost + R"( {"component":"api","ingress":{"auth_provider":"sso","fqdn":"api.example.com"},)"
                              R"("local_auth_provider":{"client_id":"c","name":"sso","type":"oidc"}})",
                      kPost + R"( {"component":"api","ingress":{"auth_provider":"missing","host":"gone"}})",
                      kPost + R"( {"component":"api","ingress":{"auth_provider":"team","host":"t"},)"
                              R"("local_auth_provider":{"name":"team","type":"oidc"}})",
                  }));
  // Request 0 is the GET, so 1 is the first POST. The header carries the key pair that runDetails
  // passes with --access-key. at() throws if the request is not there, where an index in brackets
  // would be undefined.
  EXPECT_EQ(run.requests.at(1).Header("Authorization"), "access-key k:s");
  // The detail requests carry a JSON body and must say so.
  EXPECT_EQ(run.requests.at(1).Header("Content-Type"), "application/json");
  EXPECT_EQ(run.requests.at(1).Header("Accept"), "application/json");
}

// The same run as before with --debug added: the failure becomes visible, yet the exit status
// stays 0.
TEST(ListConfigIngress, FailedDetailRequestOnlyReachesTheDebugLog) {
  DetailsRun run = runDetails({"--show-details", "--debug"});
  EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
  // The message names the path without /v1 and goes to result.out, between or beside the tables,
  // so a fragment is matched instead of the whole output.
  EXPECT_THAT(run.result.out,
              testing::HasSubstr("Failed to get ingress options: /pipeline/projects/p1/stages/st/configs/cfg/"
                                 "ingresses/options/component returned 500 Internal Server Error\n"));
  // The entries after the failed one are still asked for and shown.
  EXPECT_EQ(run.requests.size(), 6u);
  // The team entry is the last one and comes after the failed one, so its row shows that the loop
  // went on.
  EXPECT_THAT(run.result.out, testing::HasSubstr("| team          | https://t/cb        |"));
}

// Two ways to end up without the extra sections: the flag is missing, or it is given but the
// answers hold nothing to list.
TEST(ListConfigIngress, NoDetailsWithoutTheFlagOrWithNothingToAskFor) {
  DetailsRun plain = runDetails({});
  EXPECT_EQ(plain.result.exitCode, 0);
  // Just the GET. The record has five entries that would be asked for, so their absence is due to
  // the missing flag.
  EXPECT_EQ(plain.requests.size(), 1u);
  // Both section headings begin with this word, so one check rules out both.
  EXPECT_THAT(plain.result.out, testing::Not(testing::HasSubstr("Required")));
  // a.example has a domain and is asked for; h has neither domain nor provider, which leaves one
  // POST. Its answer has no dns part and an empty address list, so no heading is printed above an
  // empty table. The scripted answer names POST because Served falls back to GET.
  list_cases::Run({
      {"no sections without rows",
       {"list", "config-ingress", "cfg", "-p", "p1", "-s", "st", "--show-details"},
       {{kIngresses, Ok(R"({"components":[{"name":"web","ingresses":[{"fqdn":"a.example"},{"host":"h"}]}]})")},
        {kOptions, Ok(R"({"oidc":{"oauth_redirect_urls":[]}})"), "POST"}},
       "┌─────────────────────────────────────────────────────────────────────────────────────┐\n"
       "| component | host | fqdn      | port | path | provider | auth | allowed ips | sticky |\n"
       "| ─────────────────────────────────────────────────────────────────────────────────── |\n"
       "| web       |      | a.example |      |      |          |      |             |        |\n"
       "| web       | h    |           |      |      |          |      |             |        |\n"
       "└─────────────────────────────────────────────────────────────────────────────────────┘\n",
       0,
       {kGet, kPost}},
  });
}

}  // namespace
