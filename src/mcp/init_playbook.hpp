#pragma once
// The two fixed Markdown texts that vandrel_init hands the agent: the playbook for turning a
// repository into a deployable project, and the appendix of example manifests.

#include <string>

namespace mcp {

std::string InitPlaybook();
std::string ManifestExamples();

}  // namespace mcp
