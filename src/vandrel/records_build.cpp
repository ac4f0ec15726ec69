// The codecs of the records of builds, releases and their scans.
#include "vandrel/model_build.hpp"
#include "vandrel/model_build_push.hpp"
#include "vandrel/model_build_web_hook_response.hpp"
#include "vandrel/model_continuous_delivery_configuration.hpp"
#include "vandrel/model_git_commit_log.hpp"
#include "vandrel/model_release.hpp"
#include "vandrel/model_release_push.hpp"
#include "vandrel/model_vulnerability.hpp"
#include "vandrel/model_vulnerability_report.hpp"
#include "vandrel/model_vulnerability_summary.hpp"
#include "vandrel/model_vulnerability_summary_per_component_inner.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

// The 11 names of VANDREL_ALL_RECORDS that belong to this group, in the order of that list; none
// of them has a line in another records_*.cpp. The two places are kept in step by hand.
VANDREL_RECORD_CODEC(Build)
VANDREL_RECORD_CODEC(BuildPush)
VANDREL_RECORD_CODEC(BuildWebHookResponse)
VANDREL_RECORD_CODEC(ContinuousDeliveryConfiguration)
VANDREL_RECORD_CODEC(GitCommitLog)
VANDREL_RECORD_CODEC(Release)
VANDREL_RECORD_CODEC(ReleasePush)
VANDREL_RECORD_CODEC(Vulnerability)
VANDREL_RECORD_CODEC(VulnerabilityReport)
VANDREL_RECORD_CODEC(VulnerabilitySummary)
VANDREL_RECORD_CODEC(VulnerabilitySummaryPerComponentInner)

BuildPush NewBuildPush() {
  BuildPush push;
  // Set explicitly, so that the flag does not depend on what a default-constructed BuildPush
  // holds; a caller who wants a forced build sets it to true afterwards.
  push.SetForceBuild(false);
  return push;
}

}  // namespace vandrel
