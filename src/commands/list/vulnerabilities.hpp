#pragma once
// "vandrel list vulnerabilities": the vulnerability scan of a build, at three depths: findings
// counted per component and severity; with -c one component's findings, most severe first; with
// -c and --id one finding in detail.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"
#include "message/styled_text.hpp"

namespace commands::list {

struct VulnerabilitiesOptions {
  std::string project;         // -p/--project
  std::string build;           // <build>
  std::string component;       // -c/--component
  std::string id;              // --id, with -c
  bool allReferences = false;  // --all-references, with --id
};

vandrel::Error runListVulnerabilities(Env& env, const VulnerabilitiesOptions& options);

void AddVulnerabilities(cli::Command& group);

// The sort weight of a severity: "CRITICAL" 4 down to "UNKNOWN" 0; any other value 0.
int SeverityWeight(const std::string& severity);

// The severity name in its colour as text (`foreground`) or as background (in black); "" for
// another value.
message::StyledText ColorSeverity(const std::string& severity, bool foreground);

}  // namespace commands::list
