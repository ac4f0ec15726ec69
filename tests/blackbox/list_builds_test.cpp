// "vandrel list build and list commits" against the fake platform.

#include "list_cases.hpp"

namespace {

using list_cases::Denied;
using list_cases::Ok;

// Received as b2, b0, b1, so neither the order received nor its reverse gives the expected b0, b1,
// b2. b0 has no time and no status and b1 has no commit, which exercises the empty cells; b2 has a
// full 40-digit commit, which the table cuts to its first 11 characters, 0123456789a.
const std::string kBuilds = R"([
  {"name":"b2","build_ts":"2025-05-02T10:00:00Z","commit":"0123456789abcdef0123456789abcdef01234567","status":"succeeded"},
  {"name":"b0","commit":"abc"},
  {"name":"b1","build_ts":"2025-05-01T10:00:00Z","status":"running"}])";

// The table is sorted by build time, while JSON keeps the order received. A build without a
// readable time gets the zero time, Jan 01 of year 1, and therefore comes first. An empty list is
// a warning with exit status 0; a refused read is an error with status 1.
TEST(ListBuilds, Build) {
  // In the unusual times case b1, b2, b3 come back as b3, b2, b1: "yesterday" falls to year 1,
  // then 2016, then 2025, and second 60 prints as 59. The \xE9 cases use ordinary literals because
  // a raw string would keep the escape as text. U+FFFD takes three bytes in UTF-8 but pads as one
  // column. Cases that stop after the output expect status 0 and leave the requests unchecked.
  list_cases::Run({
      {"oldest first, short commits",
       {"list", "build", "-p", "p1"},
       {{"/pipeline/projects/p1/builds", Ok(kBuilds)}},
       "┌──────────────────────────────────────────────────────────────────┐\n"
       "| build | commit      | built at                       | status    |\n"
       "| ──────────────────────────────────────────────────────────────── |\n"
       "| b0    | abc         | Mon Jan 01 00:00:00 0001 (UTC) |           |\n"
       "| b1    |             | Thu May 01 10:00:00 2025 (UTC) | running   |\n"
       "| b2    | 0123456789a | Fri May 02 10:00:00 2025 (UTC) | succeeded |\n"
       "└──────────────────────────────────────────────────────────────────┘\n",
       0,
       {"GET /v1/pipeline/projects/p1/builds"}},
      {"json in received order",
       {"list", "builds", "-p", "p1", "-o", "json"},
       {{"/pipeline/projects/p1/builds", Ok(R"([{"name":"b2"},{"name":"b1"}])")}},
       "[{\"name\":\"b2\"},{\"name\":\"b1\"}]\n"},
      // A Latin-1 byte, as an older build tool may leave in a name: read as U+FFFD, table and JSON.
      {"a byte that is not UTF-8",
       {"list", "build", "-p", "p1"},
       {{"/pipeline/projects/p1/builds", Ok("[{\"name\":\"caf\xE9\",\"status\":\"running\"}]")}},
       "┌───────────────────────────────────────────────────────────┐\n"
       "| build | commit | built at                       | status  |\n"
       "| ───────────────────────────────────────────────────────── |\n"
       "| caf\uFFFD  |        | Mon Jan 01 00:00:00 0001 (UTC) | running |\n"
       "└───────────────────────────────────────────────────────────┘\n"},
      // Lower-case letters and a leap second are RFC 3339 too; a time that does not read is left
      // out, and the list still prints.
      {"unusual times",
       {"list", "build", "-p", "p1"},
       {{"/pipeline/projects/p1/builds",
         Ok(R"([{"name":"b1","build_ts":"2025-01-01t12:00:00z","status":"running"},)"
            R"({"name":"b2","build_ts":"2016-12-31T23:59:60Z","status":"running"},)"
            R"({"name":"b3","build_ts":"yesterday","status":"running"}])")}},
       "┌───────────────────────────────────────────────────────────┐\n"
       "| build | commit | built at                       | status  |\n"
       "| ───────────────────────────────────────────────────────── |\n"
       "| b3    |        | Mon Jan 01 00:00:00 0001 (UTC) | running |\n"
       "| b2    |        | Sat Dec 31 23:59:59 2016 (UTC) | running |\n"
       "| b1    |        | Wed Jan 01 12:00:00 2025 (UTC) | running |\n"
       "└───────────────────────────────────────────────────────────┘\n"},
      {"json of a byte that is not UTF-8",
       {"list", "build", "-p", "p1", "-o", "json"},
       {{"/pipeline/projects/p1/builds", Ok("[{\"name\":\"caf\xE9\"}]")}},
       "[{\"name\":\"caf\uFFFD\"}]\n"},
      {"empty",
       {"list", "build", "-p", "p1"},
       {{"/pipeline/projects/p1/builds", Ok("[]")}},
       " WARNING  No builds found for project 'p1'\n"},
      {"failure",
       {"list", "build", "-p", "p1"},
       {{"/pipeline/projects/p1/builds", Denied()}},
       "  ERROR   Failed to get builds: denied\n",
       1},
  });
}

// Covers wrapping, sorting and the argument count. The command takes exactly one build name, so
// none or two are refused before a request is sent.
TEST(ListBuilds, Commits) {
  std::string longMessage;
  // Ten words of 5 letters and thirty of 6, each with a space, make 270 characters. The first
  // table line holds word0 to word22, which is 150 characters; word23 would bring it to 157, so it
  // moves to the second line.
  for (int i = 0; i < 40; ++i) longMessage += "word" + std::to_string(i) + " ";
  // Newest first, to show that the table reorders. The second time has a blank instead of T and no
  // zone, and is still read, as UTC. "garbage" would sort last as text, but as an unreadable time
  // it becomes year 1 and goes first. Missing authors and commits leave empty cells.
  const std::string commits = R"([{"message":")" + longMessage +
                              R"(","author":"ann","commit":"fedcba98765432100","timestamp":"2024-05-02T10:00:00Z"},
    {"message":"short","author":"bob","timestamp":"2024-05-01 09:00:00"},
    {"message":"odd time","timestamp":"garbage"}])";
  // The wrapped message takes a second line whose other cells stay blank, so it is still one
  // commit. The argument cases need kNoRequest: empty braces would build an unset Sent, and then
  // the requests would not be checked at all.
  list_cases::Run({
      {"sorted by parsed time, long message wrapped",
       {"list", "commits", "b1", "-p", "p1"},
       {{"/pipeline/projects/p1/builds/b1/commits", Ok(commits)}},
       "┌──────────────────────────────────────────────────────────────────────────────────────────────────────────────"
       "──────────────────────────────────────────────────────────────────────────────────────────────────┐\n"
       "| message                                                                                                      "
       "                                          | author | commit      | timestamp                      |\n"
       "| "
       "───────────────────────────────────────────────────────────────────────────────────────────────────────────────"
       "─────────────────────────────────────────────────────────────────────────────────────────────── |\n"
       "| odd time                                                                                                     "
       "                                          |        |             | Mon Jan 01 00:00:00 0001 (UTC) |\n"
       "| short                                                                                                        "
       "                                          | bob    |             | Wed May 01 09:00:00 2024 (UTC) |\n"
       "| word0 word1 word2 word3 word4 word5 word6 word7 word8 word9 word10 word11 word12 word13 word14 word15 word16 "
       "word17 word18 word19 word20 word21 word22 | ann    | fedcba98765 | Thu May 02 10:00:00 2024 (UTC) |\n"
       "| word23 word24 word25 word26 word27 word28 word29 word30 word31 word32 word33 word34 word35 word36 word37 "
       "word38 word39                                 |        |             |                                |\n"
       "└──────────────────────────────────────────────────────────────────────────────────────────────────────────────"
       "──────────────────────────────────────────────────────────────────────────────────────────────────┘\n",
       0,
       {"GET /v1/pipeline/projects/p1/builds/b1/commits"}},
      {"alias, empty",
       {"list", "code-changes", "b1", "-p", "p1"},
       {{"/pipeline/projects/p1/builds/b1/commits", Ok("[]")}},
       " WARNING  No commits found for build 'b1'\n"},
      {"failure",
       {"list", "commits", "b1", "-p", "p1"},
       {{"/pipeline/projects/p1/builds/b1/commits", Denied()}},
       "  ERROR   Failed to get commits: denied\n",
       1},
      {"no build",
       {"list", "commits", "-p", "p1"},
       {},
       "  ERROR   command: accepts 1 arg(s), received 0\n",
       1,
       list_cases::kNoRequest},
      {"two builds",
       {"list", "commits", "b1", "b2", "-p", "p1"},
       {},
       "  ERROR   command: accepts 1 arg(s), received 2\n",
       1,
       list_cases::kNoRequest},
  });
}

}  // namespace
