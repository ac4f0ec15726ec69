#include "vandrel/model_git_commit_log.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(GitCommitLog)

}  // namespace vandrel
