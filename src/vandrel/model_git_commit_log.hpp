#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// One git commit that went into a build. The timestamp stays the text received, never parsed,
// so whatever form the platform sends is passed on unchanged.
#define VANDREL_GIT_COMMIT_LOG_FIELDS(REQ, OPT) \
  OPT(Author, "author", std::string)            \
  OPT(Commit, "commit", std::string)            \
  OPT(Timestamp, "timestamp", std::string)      \
  OPT(Message, "message", std::string)
VANDREL_RECORD(GitCommitLog, VANDREL_GIT_COMMIT_LOG_FIELDS)

}  // namespace vandrel
