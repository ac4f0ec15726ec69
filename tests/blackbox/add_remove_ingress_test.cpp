// "add/remove config-ingress" and "add/remove config-ingress-auth" against the fake platform: the
// whole ingress configuration read and written back with every unknown key, the stored passwords
// sent back as null, the setup hints, and the failures.

#include "add_remove_fixture.hpp"

namespace {

using addremove::AddRemove;
using support::Answer;
using testing::ElementsAre;
using testing::IsEmpty;

// Runs the ingress commands against one stored configuration and compares the whole document they
// put back. A run reads the configuration, changes one component entry or one auth provider, and
// sends everything by PUT; adding an ingress then asks for setup hints in a second request. The
// read text and the expected text share the same building blocks, so a difference points to the
// part that was changed. Provider passwords are the exception: an empty one in the read has to go
// out as null, which is why the two provider texts differ.
const std::string kIngresses = "/v1/pipeline/projects/p1/stages/dev/configs/cfg/ingresses";
const std::string kHints = kIngresses + "/options/component";

// Unknown keys on the configuration, the components, an entry and a provider; a provider whose
// users come without passwords (empty) or with one.
const std::string kWeb = R"({"ingresses":[{"host":"a","port":80,"q":{"n":3}},{"host":"a","path":"/api"}],"name":"web","x":1})";
// The component the tests do not touch. It has to come back unchanged, its unknown empty list "y"
// included.
const std::string kApi = R"({"ingresses":[{"fqdn":"api.example.com"}],"name":"api","y":[]})";
const std::string kProviderRead =
    R"({"k":1,"name":"p","oauth_scopes":["openid"],"type":"basic_auth","users":{"u1":"","u2":"h2"}})";
// The read form with one difference: u1 came with an empty password and goes back as null, while
// u2 came with "h2" and keeps it. The unknown key "k" stays.
const std::string kProviderSent = R"({"k":1,"name":"p","oauth_scopes":["openid"],"type":"basic_auth","users":{"u1":null,"u2":"h2"}})";
const std::string kRead = R"({"components":[)" + kWeb + "," + kApi + R"(],"local_auth_providers":[)" + kProviderRead +
                          R"(],"top":{"f":1.5}})";
// Builds the expected PUT body around the given components, with the unknown "top" part at the
// end. Leaving out the providers means the stored one in its sent form, and passing "" gives an
// empty provider list. The line break that ends a real body is not included.
std::string sent(const std::string& components, const std::string& providers = kProviderSent) {
  return R"({"components":[)" + components + R"(],"local_auth_providers":[)" + providers + R"(],"top":{"f":1.5}})";
}

using ConfigIngress = AddRemove;

// An entry is the same when host, fqdn and path all agree, with a missing one counting as a value
// of its own: "--host a" finds the first web entry and not the one with path "/api". An unknown
// component is appended with the entry in it. Flags given as false or 0 are written, as
// "sticky":false and "port":0 show, but an empty --host is left out. Repeated and comma-separated
// --allowed-ip values join into one list in the given order.
TEST_F(ConfigIngress, AddReplacesTheSameHostFqdnAndPathOrAppends) {
  // What follows the replaced entry in the first case: the untouched "/api" entry and then the
  // component's own closing keys, so the replacement must stay at index 0.
  const std::string webTail = R"({"host":"a","path":"/api"}],"name":"web","x":1})";
  struct Case {
    std::vector<std::string> flags;
    std::string components;
    std::string how;
  } cases[] = {
      // Replaced whole: the old port and unknown key go.
      {{"--component", "web", "--host", "a", "--sticky=false"},
       R"({"ingresses":[{"host":"a","sticky":false},)" + webTail + "," + kApi, "updated"},
      {{"--component", "web", "--host", "b", "--port", "0", "--allowed-ip", "10.0.0.0/8,192.168.1.1", "--allowed-ip",
        "1.2.3.4"},
       R"({"ingresses":[{"host":"a","port":80,"q":{"n":3}},)" + std::string(R"({"host":"a","path":"/api"},)") +
           R"({"allowed_ips":["10.0.0.0/8","192.168.1.1","1.2.3.4"],"host":"b","port":0}],"name":"web","x":1},)" + kApi,
       "added"},
      {{"--component", "new", "--fqdn", "n.example.com", "--host", ""},
       kWeb + "," + kApi + R"(,{"ingresses":[{"fqdn":"n.example.com"}],"name":"new"})", "added"},
  };
  for (const Case& c : cases) {
    platform.Reset();
    platform.Script("GET", kIngresses, Answer::Json(200, kRead));
    platform.Script("PUT", kIngresses, Answer{204, {}, "", {}, ""});
    // An empty object holds no hints, so the success line is the entire output.
    platform.Script("POST", kHints, Answer::Json(200, "{}"));
    std::vector<std::string> args{"add", "config-ingress", "cfg", "-p", "p1", "-s", "dev"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, 0) << c.how << result.out;
    // flags[1] is the component name because the flags of each case begin with --component; a new
    // case has to keep that order.
    EXPECT_EQ(result.out, " SUCCESS  Config-Ingress entry for component '" + c.flags[1] +
                              "' in config 'cfg (p1/dev)' has been " + c.how + "\n");
    // The hint request comes after the PUT, so hints are fetched for an entry that is already
    // stored.
    EXPECT_EQ(Writes(), (std::vector<std::string>{"PUT " + kIngresses, "POST " + kHints}));
    // Index 0 is the GET, 1 the PUT and 2 the hint POST. WrittenBody() does not fit here, since it
    // counts the POST as a second write and would fail; that is also why the line break is added
    // by hand.
    EXPECT_EQ(platform.Requests()[1].body, sent(c.components) + "\n");
  }
}

// A 404 means the config has no ingresses yet, and adding starts a new document with just
// "components" in it. The remove commands treat the same answer as an error.
TEST_F(ConfigIngress, AddWithoutIngressesStartsEmpty) {
  platform.Script("GET", kIngresses, Answer::Json(404, ""));
  platform.Script("PUT", kIngresses, Answer{204, {}, "", {}, ""});
  // With -o json the run ends after the PUT. WrittenBody() shows this by itself, as a hint POST
  // would count as a second write.
  auto result = Run({"add", "config-ingress", "cfg", "-p", "p1", "-s", "dev", "--component", "web", "--host", "a",
                     "--port", "80", "-o", "json"});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  // Raw output: no option request, no hints.
  EXPECT_EQ(WrittenBody(), R"({"components":[{"ingresses":[{"host":"a","port":80}],"name":"web"}]})");
}

// The two parts of the answer become INFO lines after the success line: the DNS record on one
// line, the redirect URLs as a heading with one line for each URL.
TEST_F(ConfigIngress, HintsFromTheOptionRequest) {
  platform.Script("GET", kIngresses, Answer::Json(200, kRead));
  platform.Script("PUT", kIngresses, Answer{204, {}, "", {}, ""});
  platform.Script("POST", kHints,
                  Answer::Json(200, R"({"dns":{"type":"CNAME","name":"a.x","value":"lb.y"},)"
                                    R"("oidc":{"oauth_redirect_urls":["u1","u2"]}})"));
  auto result = Run({"add", "config-ingress", "cfg", "-p", "p1", "-s", "dev", "--component", "web", "--host", "z",
                     "--auth-provider", "p"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            " SUCCESS  Config-Ingress entry for component 'web' in config 'cfg (p1/dev)' has been added\n"
            " INFO  Required DNS record: CNAME a.x -> lb.y\n"
            " INFO  OAuth redirect URLs to register at the identity provider:\n"
            " INFO    u1\n"
            " INFO    u2\n");
  // The last request is the hint POST. It names the component and, because the entry uses
  // --auth-provider p, carries that provider as an object and not just its name.
  auto hint = platform.Last();
  EXPECT_EQ(hint.Header("Accept"), "application/json");
  EXPECT_THAT(hint.body, testing::HasSubstr(R"("component":"web")"));
  EXPECT_THAT(hint.body, testing::HasSubstr(R"("local_auth_provider":{)"));

  // Replaces the POST script alone, and the GET and PUT scripts stay in use. The entry has been
  // written by the time the hints fail, so the run still counts as a success, with exit code 0 and
  // no word about the hints.
  platform.Script("POST", kHints, Answer::Json(500, ""));
  auto failed = Run({"add", "config-ingress", "cfg", "-p", "p1", "-s", "dev", "--component", "web", "--host", "z"});
  EXPECT_EQ(failed.exitCode, 0);
  EXPECT_EQ(failed.out, " SUCCESS  Config-Ingress entry for component 'web' in config 'cfg (p1/dev)' has been added\n");
}

// Without filters the whole component goes, and with them just the matching entries. A flag not
// given does not filter: "--host a" matches both web entries whatever their path, and a component
// left with no entries is dropped, so only kApi remains. "--path /api" matches one entry and keeps
// the component with its unknown key. When nothing matches, an error is printed, the exit code is
// 0 and no PUT is sent.
TEST_F(ConfigIngress, Remove) {
  const std::string noFilter = " SUCCESS  Config-Ingress for component 'web' in config 'cfg (p1/dev)' has been removed\n";
  struct Case {
    std::vector<std::string> flags;
    std::optional<std::string> components;
    std::string out;
  } cases[] = {
      {{}, kApi, noFilter},
      {{"--path", "/api"}, R"({"ingresses":[{"host":"a","port":80,"q":{"n":3}}],"name":"web","x":1},)" + kApi,
       noFilter},
      {{"--host", "a"}, kApi, noFilter},
      {{"--host", ""}, std::nullopt,
       "  ERROR   No matching Config-Ingress entry for component 'web' in config 'cfg (p1/dev)'\n"},
      {{"--component", "other"}, std::nullopt,
       "  ERROR   Config-Ingress for component 'other' does not exist in config 'cfg (p1/dev)'\n"},
  };
  for (const Case& c : cases) {
    platform.Reset();
    platform.Script("GET", kIngresses, Answer::Json(200, kRead));
    platform.Script("PUT", kIngresses, Answer{204, {}, "", {}, ""});
    // The case flags come after this --component, so in the last case "--component other" is given
    // second and wins over "web".
    std::vector<std::string> args{"remove", "config-ingress", "cfg", "-p", "p1", "-s", "dev", "--component", "web"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, 0) << c.out;
    EXPECT_EQ(result.out, c.out);
    if (c.components) {
      // The providers are not part of the change, yet their passwords still go through the same
      // step: u1 is sent as null here too.
      EXPECT_EQ(WrittenBody(), sent(*c.components));
    } else {
      EXPECT_THAT(Writes(), IsEmpty());
    }
  }
}

// An empty --host is a filter and not the same as leaving the flag out: it selects entries that
// have no host. The "fqdn" entry goes, the one with host "h" stays, and the component remains
// because an entry is left.
TEST_F(ConfigIngress, RemoveTakesEntriesWithoutHostForAnEmptyHost) {
  platform.Script("GET", kIngresses, Answer::Json(200, R"({"components":[{"ingresses":[{"fqdn":"f"},{"host":"h"}],"name":"web"}]})"));
  platform.Script("PUT", kIngresses, Answer{204, {}, "", {}, ""});
  auto result = Run({"remove", "config-ingress", "cfg", "-p", "p1", "-s", "dev", "--component", "web", "--host", ""});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(WrittenBody(), R"({"components":[{"ingresses":[{"host":"h"}],"name":"web"}]})");
}

// For the remove commands a 404 means there is nothing to remove: an error line, but exit code 0.
// Other failed reads, shown here with the add commands, give exit code 1. None of them may lead to
// a PUT, which would replace the whole configuration with a partial one.
TEST_F(ConfigIngress, FailedReadsWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    Answer read;
    int exit;
    std::string out;
  } cases[] = {
      {{"remove", "config-ingress", "cfg", "--component", "web"}, Answer::Json(404, ""), 0,
       "  ERROR   No ingresses configured for config 'cfg (p1/dev)'\n"},
      {{"remove", "config-ingress-auth", "cfg", "--name", "p"}, Answer::Json(404, ""), 0,
       "  ERROR   No ingresses configured for config 'cfg (p1/dev)'\n"},
      {{"add", "config-ingress", "cfg", "--component", "web"}, Answer{500, {}, "", {}, ""}, 1,
       "  ERROR   Failed to get config-ingresses: 500 Internal Server Error\n"},
      {{"add", "config-ingress-auth", "cfg", "--name", "p", "--type", "basic_auth", "--user", "a:b"},
       Answer::Json(403, R"({"messages":[{"type":"error","message":"denied"}]})"), 1,
       "  ERROR   Failed to get config-ingresses: denied\n"},
  };
  for (const Case& c : cases) {
    platform.Reset();
    platform.Script("GET", kIngresses, c.read);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-p", "p1", "-s", "dev"});
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, c.exit) << c.out;
    EXPECT_EQ(result.out, c.out);
    EXPECT_THAT(Writes(), IsEmpty());
  }
  EXPECT_EQ(Run({"add", "config-ingress", "cfg", "-p", "p1", "-s", "dev", "--component", "w", "--port", "abc"}).exitCode,
            1);
  // 2147483648 is one above the largest signed 32-bit number, so the port is refused as out of
  // range just as "abc" is refused as no number.
  EXPECT_EQ(Run({"add", "config-ingress", "cfg", "-p", "p1", "-s", "dev", "--component", "w", "--port", "2147483648"})
                .exitCode,
            1);
  // The one request is the GET of the last case in the loop, left in the log since its Reset().
  // Both bad ports therefore ended before a request was sent.
  EXPECT_EQ(platform.Requests().size(), 1u);
}

using IngressAuth = AddRemove;

// These checks print an error and exit with 0. The type is case-sensitive, so "OIDC" is not
// "oidc"; basic_auth needs at least one user and oidc needs all three of its settings. A user must
// have a colon with a name before it, so "alice" and ":pw" are both refused.
TEST_F(IngressAuth, AddChecksBeforeAnyRequest) {
  struct Case {
    std::vector<std::string> flags;
    std::string out;
  } cases[] = {
      {{"--type", "OIDC"}, "Please provide a valid --type: basic_auth or oidc"},
      {{"--type", "basic_auth"}, "Please provide at least one --user for type basic_auth"},
      {{"--type", "oidc", "--client-id", "c", "--client-secret", "s"},
       "Please provide --oidc-discovery-url, --client-id and --client-secret for type oidc"},
      {{"--type", "basic_auth", "--user", "alice"}, "Please provide a valid --user in the form 'user:password'"},
      {{"--type", "basic_auth", "--user", ":pw"}, "Please provide a valid --user in the form 'user:password'"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"add", "config-ingress-auth", "cfg", "-p", "p1", "-s", "dev", "--name", "a"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, 0) << c.out;
    EXPECT_EQ(result.out, "  ERROR   " + c.out + "\n");
  }
  // The log is never reset in this test, so no case may have sent even the read.
  EXPECT_THAT(platform.Requests(), IsEmpty());
}

// A user is split at its first colon, so "alice:p:w" names alice, and the later "alice:z" replaces
// her password; "bob:" is valid and has an empty one. The scopes default to "openid" for both
// types and are replaced, not extended, by --oauth-scope. "--tls-verify=false" is written out,
// while without the flag the key is absent.
TEST_F(IngressAuth, AddReplacesByNameOrAppends) {
  struct Case {
    std::vector<std::string> flags;
    std::string providers;
    std::string how;
  } cases[] = {
      // The new provider's passwords go as given, never as null; the stored one's as null-or-password.
      {{"--name", "n", "--type", "basic_auth", "--user", "alice:p:w", "--user", "bob:", "--user", "alice:z"},
       kProviderSent + R"(,{"name":"n","oauth_scopes":["openid"],"type":"basic_auth","users":{"alice":"z","bob":""}})",
       "added"},
      // Replaced whole: users not listed again are gone, and so is the unknown key.
      {{"--name", "p", "--type", "basic_auth", "--user", "u1:new", "--tls-verify=false"},
       R"({"name":"p","oauth_scopes":["openid"],"tls_verify":false,"type":"basic_auth","users":{"u1":"new"}})",
       "updated"},
      {{"--name", "o", "--type", "oidc", "--oidc-discovery-url", "https://idp", "--client-id", "c", "--client-secret",
        "s", "--oauth-scope", "profile", "--group", "g"},
       kProviderSent +
           R"(,{"client_id":"c","client_secret":"s","groups":["g"],"name":"o","oauth_scopes":["profile"],)"
           R"("oidc_discovery_url":"https://idp","type":"oidc"})",
       "added"},
  };
  for (const Case& c : cases) {
    platform.Reset();
    platform.Script("GET", kIngresses, Answer::Json(200, kRead));
    platform.Script("PUT", kIngresses, Answer{204, {}, "", {}, ""});
    std::vector<std::string> args{"add", "config-ingress-auth", "cfg", "-p", "p1", "-s", "dev"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, 0) << c.how << result.out;
    // flags[1] is the provider's name, so the flags of a case have to begin with --name.
    EXPECT_EQ(result.out,
              " SUCCESS  Ingress-Auth-Provider '" + c.flags[1] + "' for config 'cfg (p1/dev)' has been " + c.how + "\n");
    // Both components must come back as read, since only the provider list may differ.
    EXPECT_EQ(WrittenBody(), sent(kWeb + "," + kApi, c.providers));
  }
}

// Removing the last provider leaves an empty list in the document; the key itself and the
// components stay.
TEST_F(IngressAuth, Remove) {
  platform.Script("GET", kIngresses, Answer::Json(200, kRead));
  platform.Script("PUT", kIngresses, Answer{204, {}, "", {}, ""});
  auto result = Run({"remove", "config-ingress-auth", "cfg", "-p", "p1", "-s", "dev", "--name", "p"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, " SUCCESS  Config-Ingress-Auth 'p' for config 'cfg (p1/dev)' has been removed\n");
  EXPECT_EQ(WrittenBody(), sent(kWeb + "," + kApi, ""));

  // Starts over so that the PUT of the first run does not count as a write of this one. The
  // unknown name prints an error with exit code 0, and the configuration is not sent back.
  platform.Reset();
  platform.Script("GET", kIngresses, Answer::Json(200, kRead));
  auto missing = Run({"remove", "config-ingress-auth", "cfg", "-p", "p1", "-s", "dev", "--name", "q"});
  EXPECT_EQ(missing.exitCode, 0);
  EXPECT_EQ(missing.out, "  ERROR   Config-Ingress-Auth 'q' does not exist in config 'cfg (p1/dev)'\n");
  EXPECT_THAT(Writes(), IsEmpty());
}

}  // namespace
