// "vandrel list project, member, access-key, pat and ssh" against the fake platform.

#include "list_cases.hpp"

namespace {

using list_cases::Case;
using list_cases::Denied;
using list_cases::Empty;
using list_cases::Ok;

// The records differ in their optional fields: b has none, A has a display name and a deletion
// date, and c has an empty display name and an unknown key. The number 12345678901234567890 is
// above the signed 64-bit maximum and has no exact double, so it survives only if the digits are
// kept.
const std::string kProjects = R"([{"name":"b","repo_url":"git@b","status":"ok"},
  {"name":"A","repo_url":"git@a","status":"ok","display_name":"Alpha","deletion_due":"2025-06-01T10:00:00Z"},
  {"name":"c","repo_url":"git@c","status":"ok","display_name":"","x_extra":12345678901234567890}])";

// The table sorts b, A, c into A, b, c and adds the display name in parentheses unless it is empty
// or absent. --archived adds the deletion column, where a missing date becomes the zero time in
// year 1. Both flags are sent in the query even when false, and giving both is refused before any
// request. The stray word "extra" after --all is accepted.
TEST(ListProjects, Project) {
  // JSON keeps the array order but sorts the keys inside each object: A arrives with name first
  // and is printed with deletion_due first. Yaml follows a fixed field order and puts x_extra
  // under additionalproperties. The empty display_name of c is kept in both, though the table
  // hides it.
  list_cases::Run({
      {"table sorted, display names",
       {"list", "project"},
       {{"/pipeline/projects", Ok(kProjects)}},
       "┌────────────────────────┐\n"
       "| project   | repository |\n"
       "| ────────────────────── |\n"
       "| A (Alpha) | git@a      |\n"
       "| b         | git@b      |\n"
       "| c         | git@c      |\n"
       "└────────────────────────┘\n",
       0,
       {"GET /v1/pipeline/projects?all=false&archived=false"}},
      {"--all",
       {"list", "projects", "--all", "extra"},
       {{"/pipeline/projects", Ok("[]")}},
       " WARNING  No projects found\n",
       0,
       {"GET /v1/pipeline/projects?all=true&archived=false"}},
      {"--archived shows deletion due, zero time when absent",
       {"list", "project", "--archived"},
       {{"/pipeline/projects", Ok(kProjects)}},
       "┌─────────────────────────────────────────────────────────┐\n"
       "| project   | repository | deletion due                   |\n"
       "| ─────────────────────────────────────────────────────── |\n"
       "| A (Alpha) | git@a      | Sun Jun 01 10:00:00 2025 (UTC) |\n"
       "| b         | git@b      | Mon Jan 01 00:00:00 0001 (UTC) |\n"
       "| c         | git@c      | Mon Jan 01 00:00:00 0001 (UTC) |\n"
       "└─────────────────────────────────────────────────────────┘\n",
       0,
       {"GET /v1/pipeline/projects?all=false&archived=true"}},
      {"--all --archived refused",
       {"list", "project", "--all", "--archived"},
       {},
       "  ERROR   command: flags --all and --archived cannot be used together\n",
       1,
       list_cases::kNoRequest},
      {"empty json warns",
       {"list", "project", "-o", "json"},
       {{"/pipeline/projects", Ok("[]")}},
       " WARNING  No projects found\n"},
      {"json keeps unknown keys, received order",
       {"list", "project", "-o", "json"},
       {{"/pipeline/projects", Ok(kProjects)}},
       "[{\"name\":\"b\",\"repo_url\":\"git@b\",\"status\":\"ok\"},{\"deletion_due\":\"2025-06-01T10:00:00Z\","
       "\"display_name\":\"Alpha\",\"name\":\"A\",\"repo_url\":\"git@a\",\"status\":\"ok\"},{\"display_name\":\"\","
       "\"name\":\"c\",\"repo_url\":\"git@c\",\"status\":\"ok\",\"x_extra\":12345678901234567890}]\n"},
      {"yaml in field order",
       {"list", "project", "-o", "yaml"},
       {{"/pipeline/projects", Ok(kProjects)}},
       "- name: b\n"
       "  repo_url: git@b\n"
       "  status: ok\n"
       "  additionalproperties: {}\n"
       "- name: A\n"
       "  repo_url: git@a\n"
       "  status: ok\n"
       "  display_name: Alpha\n"
       "  deletion_due: \"2025-06-01T10:00:00Z\"\n"
       "  additionalproperties: {}\n"
       "- name: c\n"
       "  repo_url: git@c\n"
       "  status: ok\n"
       "  display_name: \"\"\n"
       "  additionalproperties:\n"
       "    x_extra: 12345678901234567890\n"
       "\n"},
      {"envelope error",
       {"list", "project"},
       {{"/pipeline/projects", Denied()}},
       "  ERROR   Failed to get projects: denied\n",
       1},
      {"empty 500 is a failure",
       {"list", "project"},
       {{"/pipeline/projects", Empty(500)}},
       "  ERROR   Failed to get projects: 500 Internal Server Error\n",
       1},
  });
}

// The user u2 appears twice with u1 between, so the request list can show whether lookups are
// shared and in what order they run.
const std::string kMembers =
    R"([{"user":"u2","roles":["admin"]},{"user":"u1","roles":["member","owner"]},{"user":"u2","roles":["owner"]}])";

// The table needs names, so each entry causes a lookup in received order, u2, u1, u2, with no
// reuse for the repeated user. Sorting by name comes after that. Yaml prints the user ids as they
// are and therefore makes a single request.
TEST(ListProjects, Member) {
  // A single failed lookup fails the whole command. That case gives no answer for u1, as u2 is
  // looked up first and is already denied. An empty member list is a bare header with no warning.
  list_cases::Run({
      {"one lookup per entry, rows by name",
       {"list", "member", "-p", "p1"},
       {{"/pipeline/projects/p1/members", Ok(kMembers)},
        {"/users/u1", Ok(R"({"uid":"u1","name":"zed"})")},
        {"/users/u2", Ok(R"({"uid":"u2","name":"Amy"})")}},
       "┌────────────────────────┐\n"
       "| member | role          |\n"
       "| ────────────────────── |\n"
       "| Amy    | member, owner |\n"
       "| Amy    | member, owner |\n"
       "| zed    | owner         |\n"
       "└────────────────────────┘\n",
       0,
       {"GET /v1/pipeline/projects/p1/members", "GET /v1/users/u2", "GET /v1/users/u1", "GET /v1/users/u2"}},
      {"yaml as received, no lookups",
       {"list", "members", "-p", "p1", "-o", "yaml"},
       {{"/pipeline/projects/p1/members", Ok(kMembers)}},
       "- user: u2\n"
       "  roles:\n"
       "    - admin\n"
       "  additionalproperties: {}\n"
       "- user: u1\n"
       "  roles:\n"
       "    - member\n"
       "    - owner\n"
       "  additionalproperties: {}\n"
       "- user: u2\n"
       "  roles:\n"
       "    - owner\n"
       "  additionalproperties: {}\n"
       "\n",
       0,
       {"GET /v1/pipeline/projects/p1/members"}},
      {"empty list is a header-only table",
       {"list", "member", "-p", "p1"},
       {{"/pipeline/projects/p1/members", Ok("[]")}},
       "┌───────────────┐\n"
       "| member | role |\n"
       "| ───────────── |\n"
       "└───────────────┘\n"},
      {"failed member list",
       {"list", "member", "-p", "p1"},
       {{"/pipeline/projects/p1/members", Denied()}},
       "  ERROR   Failed to get members: denied\n",
       1},
      {"failed user lookup",
       {"list", "member", "-p", "p1"},
       {{"/pipeline/projects/p1/members", Ok(kMembers)}, {"/users/u2", Denied()}},
       "  ERROR   Failed to get user: denied\n",
       1},
  });
}

// The n of k2 is 2^64 + 1, one step beyond what a round through an unsigned 64-bit integer could
// keep. The two created values use different notations, milliseconds with Z and an explicit +00:00
// offset, and both have to parse.
const std::string kKeys =
    R"([{"key":"k2","secret":"s2","active":false,"created":"2025-12-01T08:00:00.000Z","n":18446744073709551617},
  {"key":"k1","secret":"s1","active":true,"created":"2026-01-01T23:00:00+00:00"}])";

// Rows stay in received order; sorting by key would put k1 first. An empty list and a path without
// an answer both give the warning, whereas a denied read is an error with exit code 1, so missing
// keys and missing rights stay apart.
TEST(ListProjects, AccessKey) {
  // In the JSON case it is the values that are untouched: n keeps its digits and created keeps
  // ".000" and "+00:00". The keys within each object are sorted, so key, secret, active, created,
  // n becomes active, created, key, n, secret.
  list_cases::Run({
      {"table in received order",
       {"list", "access-key"},
       {{"/users/_/access-keys", Ok(kKeys)}},
       "┌─────────────────────────────────────────────────────────┐\n"
       "| key | secret | created                        | enabled |\n"
       "| ─────────────────────────────────────────────────────── |\n"
       "| k2  | s2     | Mon Dec 01 08:00:00 2025 (UTC) | no      |\n"
       "| ─────────────────────────────────────────────────────── |\n"
       "| k1  | s1     | Thu Jan 01 23:00:00 2026 (UTC) | yes     |\n"
       "└─────────────────────────────────────────────────────────┘\n",
       0,
       {"GET /v1/users/_/access-keys"}},
      {"json exactly as received",
       {"list", "access-keys", "-o", "json"},
       {{"/users/_/access-keys", Ok(kKeys)}},
       "[{\"active\":false,\"created\":\"2025-12-01T08:00:00.000Z\",\"key\":\"k2\",\"n\":18446744073709551617,"
       "\"secret\":\"s2\"},{\"active\":true,\"created\":\"2026-01-01T23:00:00+00:00\",\"key\":\"k1\",\"secret\":\"s1\"}"
       "]\n"},
      {"empty",
       {"list", "access-key", "-o", "json"},
       {{"/users/_/access-keys", Ok("[]")}},
       " WARNING  There are no access-keys available\n"},
      {"not found", {"list", "access-key"}, {}, " WARNING  There are no access-keys available\n"},
      {"denied is a failure",
       {"list", "access-key"},
       {{"/users/_/access-keys", Denied()}},
       "  ERROR   Failed to get access-keys: denied\n",
       1},
  });
}

// The pat answer carries a token, but the table has just a name column, so the token must not
// reach the output. For pat, "not configured" is a 404 whose message "none" is dropped; for ssh it
// is a path without an answer. Both become warnings, while a denied read or an empty 500 is an
// error.
TEST(ListProjects, PatAndSsh) {
  // The last case gives ".." as the project, which is refused with the flag's name in the message;
  // in a request path it would step out of projects/.
  list_cases::Run({
      {"pat",
       {"list", "pat", "-p", "p1"},
       {{"/pipeline/projects/p1/keys/pat", Ok(R"({"name":"ci","token":"secret"})")}},
       "┌──────┐\n"
       "| name |\n"
       "| ──── |\n"
       "| ci   |\n"
       "└──────┘\n",
       0,
       {"GET /v1/pipeline/projects/p1/keys/pat"}},
      {"pat not configured",
       {"list", "personal-access-token", "-p", "p1"},
       {{"/pipeline/projects/p1/keys/pat",
         support::Answer::Json(404, R"({"messages":[{"type":"error","message":"none"}]})")}},
       " WARNING  No personal access token configured for project 'p1'\n"},
      {"pat json",
       {"list", "pat", "-p", "p1", "-o", "json"},
       {{"/pipeline/projects/p1/keys/pat", Ok(R"({"name":"ci"})")}},
       "{\"name\":\"ci\"}\n"},
      {"pat failure",
       {"list", "pat", "-p", "p1"},
       {{"/pipeline/projects/p1/keys/pat", Empty(500)}},
       "  ERROR   Failed to get personal access token: 500 Internal Server Error\n",
       1},
      {"ssh",
       {"list", "ssh-key", "-p", "p1"},
       {{"/pipeline/projects/p1/keys/ssh", Ok(R"({"public-key":"ssh-ed25519 AAAA","fingerprint":"SHA256:x"})")}},
       "┌────────────────────────────────┐\n"
       "| public-key       | fingerprint |\n"
       "| ────────────────────────────── |\n"
       "| ssh-ed25519 AAAA | SHA256:x    |\n"
       "└────────────────────────────────┘\n",
       0,
       {"GET /v1/pipeline/projects/p1/keys/ssh"}},
      {"ssh not configured",
       {"list", "ssh", "-p", "p1"},
       {},
       " WARNING  No SSH key pair configured for project 'p1'\n"},
      {"ssh denied",
       {"list", "ssh", "-p", "p1"},
       {{"/pipeline/projects/p1/keys/ssh", Denied()}},
       "  ERROR   Failed to get SSH key: denied\n",
       1},
      {"dot project refused",
       {"list", "ssh", "-p", ".."},
       {},
       "  ERROR   Invalid value \"..\" for --project: \".\" and \"..\" are not names\n",
       1},
  });
}

}  // namespace
