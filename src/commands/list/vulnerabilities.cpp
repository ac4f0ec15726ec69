/*
 * Reports the vulnerabilities of a build at three levels of detail. With a build alone, overview
 * prints counts per component and severity; with a component, componentFindings lists its
 * findings, the most severe first; with an id as well, finding prints that one in full. The last
 * two share readReport. The table in severities supplies sort weights and colours, while
 * kSeverities sets the order of the count columns, so a new severity must go into both and into
 * the headings in overview.
 */
#include "commands/list/vulnerabilities.hpp"

#include <cmath>
#include <map>

#include "cli/args.hpp"
#include "commands/handler.hpp"
#include "commands/list_view.hpp"
#include "commands/target.hpp"
#include "completion/completer.hpp"
#include "middleware/chain.hpp"
#include "utils/formats/clock.hpp"
#include "utils/formats/time.hpp"
#include "utils/text.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::list {

namespace {

using vandrel::Vulnerability;
using vandrel::VulnerabilityReport;

// Has to stay above the command: objects in a file are initialised in order of definition, and the
// command's initializer uses the project field for completing builds.
VulnerabilitiesOptions vulnerabilitiesOptions;

// The single positional argument is the build; the member pointer given to Handle names the field
// for it.
cli::Command vulnerabilitiesCmd{{
    .use = "vulnerabilities",
    .short_help = "List vulnerabilities",
    .long_help = "Lists all detected vulnerabilities.",
    .example = "  vandrel list vulnerabilities <build> -p my-project -c my-component --id vulnerability-id",
    .aliases = {"cve", "vulns", "cves"},
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(vulnerabilitiesOptions, runListVulnerabilities, &VulnerabilitiesOptions::build),
    .valid_args_function = ProjectBuilds(vulnerabilitiesOptions.project),
}};

// What a severity name stands for in sorting and display. A higher weight is more severe, and the
// two strings are terminal style codes.
struct SeverityColors {
  int weight;
  const char* foreground;
  // The background, with black text on it.
  const char* background;
};

// Built on the first call, so it can be used from other files regardless of the order in which
// their globals are initialised. Names are matched exactly, in upper case: "high" is not found.
const std::map<std::string, SeverityColors>& severities() {
  static const std::map<std::string, SeverityColors> table{
      {"CRITICAL", {4, "31", "41;30"}}, {"HIGH", {3, "91", "101;30"}},    {"MEDIUM", {2, "33", "43;30"}},
      {"LOW", {1, "94", "104;30"}},     {"UNKNOWN", {0, "90", "100;30"}},
  };
  return table;
}

// A separate list because the map iterates alphabetically, which would put LOW before MEDIUM.
const char* const kSeverities[] = {"CRITICAL", "HIGH", "MEDIUM", "LOW", "UNKNOWN"};

// Without a fixed version, the detail view (reference set) points to the links printed further
// down, while the findings table, which has no links, gets a dash.
message::StyledText colorFixedVersion(const std::string& version, bool reference) {
  if (!version.empty()) return {version, "32"};
  if (reference) return {"See references below for potential mitigations", "33"};
  return {"-", "90"};
}

// "Jan 2 2024", or a relative phrase for a recent or future time.
std::string shortDate(const Env& env, const vandrel::Timestamp& time) {
  return utils::FormatTimeStampP(time, "%b %-d %Y", utils::ClockOf(env.ctx)->Now());
}

// A count the platform sends as a float, cut to a whole number.
std::string count(const vandrel::Map<float>& totals, const std::string& severity) {
  auto it = totals.find(severity);
  // A severity missing from the totals counts as 0, so a row has a number in every column; 12.0
  // prints as "12".
  return std::to_string(it == totals.end() ? 0LL : static_cast<long long>(std::trunc(it->second)));
}

// Hands back the whole result, response included, because the callers treat it differently:
// componentFindings passes it to ReadForTable, finding examines it itself.
vandrel::ApiResult<std::optional<VulnerabilityReport>> readReport(Env& env, const VulnerabilitiesOptions& options) {
  return env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectBuildsBuildComponentsComponentVulnerabilitiesGet(env.ctx, options.project,
                                                                                 options.build, options.component)
        .Execute();
  });
}

std::string noReportWarning(const VulnerabilitiesOptions& options) {
  return "No vulnerabilities found for component '" + options.component + "'";
}

vandrel::Error overview(Env& env, const VulnerabilitiesOptions& options) {
  auto [summary, err] = ReadForTable(
      env, {"No vulnerabilities found for build '" + options.build + "'", "Failed to get vulnerabilities", {}, false},
      env.session.WithClient([&](vandrel::APIClient& client) {
        return client.PipelineAPI
            .PipelineProjectsProjectBuildsBuildVulnerabilitiesGet(env.ctx, options.project, options.build)
            .Execute();
      }),
      [](const vandrel::VulnerabilitySummary&) { return false; });
  // Without a summary there is no table to build, and err becomes the command's result.
  if (!summary) return err;
  std::vector<Row> rows;
  for (const auto& component : summary->GetPerComponent()) {
    Row row{component.GetComponent()};
    // The cells follow kSeverities and must match the headings below: totals of HIGH 2 and LOW 5
    // give 0, 2, 0, 5, 0.
    for (const char* severity : kSeverities) row.push_back(count(component.GetTotals(), severity));
    rows.push_back(std::move(row));
  }
  PrintTable({"component", "critical", "high", "medium", "low", "unknown"}, std::move(rows),
             {.rowSeparator = true, .rightAlignment = true});
  return {};
}

vandrel::Error componentFindings(Env& env, const VulnerabilitiesOptions& options) {
  auto [report, err] = ReadForTable(env, {noReportWarning(options), "Failed to get vulnerabilities", {}, false},
                                    readReport(env, options), [](const VulnerabilityReport&) { return false; });
  if (!report) return err;
  // A copy of the list, so the sort leaves the report's own order alone.
  vandrel::List<Vulnerability> findings = report->GetVulnerabilities();
  // Greater-than puts the highest weight first: CRITICAL with 4 comes before HIGH with 3. A name
  // outside the table weighs 0 and mixes with UNKNOWN. std::sort promises no order among findings
  // of equal weight.
  std::sort(findings.begin(), findings.end(), [](const Vulnerability& a, const Vulnerability& b) {
    return SeverityWeight(a.GetSeverity()) > SeverityWeight(b.GetSeverity());
  });
  std::vector<Row> rows;
  for (const Vulnerability& v : findings) {
    // Severity and id share one cell on two lines. A severity outside the table gives empty text,
    // so the first line is then blank and the id still shows.
    rows.push_back({ColorSeverity(v.GetSeverity(), true) + "\n" + v.GetVulnerabilityId(),
                    utils::WrapString(v.GetTitle(), 30), v.GetPkgName(), colorFixedVersion(v.GetFixedVersion(), false),
                    shortDate(env, v.GetPublishedTs())});
  }
  PrintTable({"severity", "title", "package", "fix available", "published"}, std::move(rows), {.rowSeparator = true});
  return {};
}

// Each row is a single cell, because the table has a single heading; rows with an empty string
// serve as blank lines between the sections.
std::vector<Row> detailRows(const Env& env, const Vulnerability& v, bool allReferences) {
  std::vector<Row> rows{
      {v.GetTitle()},
      {""},
      {"Package: " + v.GetPkgName()},
      {"Path: " + (v.GetPkgPath().empty() ? message::StyledText("-", "90") : v.GetPkgPath())},
      {"Installed Version: " + v.GetInstalledVersion()},
      {"Fixed Version: " + colorFixedVersion(v.GetFixedVersion(), true)},
      {"Last Modified: " + utils::FormatTimeStamp(v.GetLastModifiedTs(), utils::ClockOf(env.ctx)->Now())},
      {""},
      {"Description: \n" + utils::WrapString(v.GetDescription(), 150)},
      {""},
  };
  // By default the primary link follows its label on one line. With all references it leads the
  // list instead, and it appears twice if the references contain it too.
  if (!allReferences) {
    rows.push_back({"Reference: " + v.GetPrimaryUrl()});
    return rows;
  }
  rows.push_back({"References:"});
  rows.push_back({v.GetPrimaryUrl()});
  for (const std::string& reference : v.GetReferences()) rows.push_back({reference});
  return rows;
}

vandrel::Error finding(Env& env, const VulnerabilitiesOptions& options) {
  // Does not go through ReadForTable as componentFindings does, because the raw output here is one
  // vulnerability and that has to be found in the report first.
  auto [report, response, err] = readReport(env, options);
  if (vandrel::Error failed = utils::PrintResponse(response, err, "Failed to get vulnerabilities")) return failed;
  if (!report) {
    message::Warning(noReportWarning(options));
    message::Error("no vulnerabilities found for component '" + options.component + "'");
    return {};
  }
  const Vulnerability* found = nullptr;
  for (const Vulnerability& v : report->GetVulnerabilities()) {
    // The id must match exactly, upper and lower case included, and the first match ends the
    // search.
    if (v.GetVulnerabilityId() == options.id) {
      found = &v;
      break;
    }
  }
  // An id the report does not hold gives a warning and no error result.
  if (!found) {
    message::Warning("No vulnerability found for id '" + options.id + "'");
    return {};
  }
  // Placed after the search so that raw output holds the one finding, not the report. Once
  // something has been printed raw, the table is skipped and the printer's error is the result.
  if (utils::RawOutput raw = utils::NewRawPrinter().WithContent(*found).WithType(env.output).Print(); raw.printed) {
    return raw.err;
  }
  std::string title = " " + found->GetVulnerabilityId() + " - " + shortDate(env, found->GetPublishedTs()) + " ";
  // The bracketed part appears only when a last-modified time is present.
  if (auto modified = found->GetLastModifiedTsOk()) title += "(last modified: " + shortDate(env, *modified) + ")";
  // The heading takes the background colours of the severity, where the findings table uses the
  // foreground ones.
  PrintTable({ColorSeverity(found->GetSeverity(), false) + message::StyledText(title, "1;39")},
             detailRows(env, *found, options.allReferences));
  return {};
}

}  // namespace

// A name the table lacks gets 0, the same as UNKNOWN, so it sorts to the end instead of failing.
int SeverityWeight(const std::string& severity) {
  auto it = severities().find(severity);
  return it == severities().end() ? 0 : it->second.weight;
}

// A name outside the table gives empty text, not the name itself, so callers must not count on
// seeing the severity.
message::StyledText ColorSeverity(const std::string& severity, bool foreground) {
  auto it = severities().find(severity);
  if (it == severities().end()) return "";
  return {severity, foreground ? it->second.foreground : it->second.background};
}

vandrel::Error runListVulnerabilities(Env& env, const VulnerabilitiesOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project, {{"<build>", options.build}})) return err;
  // The component decides first: without one the overview is printed, and the id is not looked at.
  if (options.component.empty()) return overview(env, options);
  // Checked only here because leaving the component out is valid; by this point it is known to be
  // non-empty, and the reads below put it into their request.
  if (vandrel::Error err = CheckPathNames({{"--component", options.component}})) return err;
  return options.id.empty() ? componentFindings(env, options) : finding(env, options);
}

void AddVulnerabilities(cli::Command& group) {
  AddProjectFlag(vulnerabilitiesCmd, vulnerabilitiesOptions.project);
  vulnerabilitiesCmd.Flags().String(&vulnerabilitiesOptions.component, "component", "c", "", "name of the component");
  // The components of the build typed first; none before it is typed.
  vulnerabilitiesCmd.RegisterFlagCompletion(
      "component", [](cli::Command& command, const std::vector<std::string>& args, const std::string& word) {
        if (args.empty()) return cli::Completions{};
        completion::completion target;
        // Read when completion runs, not when it is registered, so a project already parsed from
        // the command line is used.
        target.Project = vulnerabilitiesOptions.project;
        target.Build = args.front();
        // The inner lambda holds its own copy of target and does not depend on the local variable.
        return completion::CompletionFor(completion::CompletionType::BuildComponent, [target] { return target; })(
            command, args, word);
      });
  vulnerabilitiesCmd.Flags().String(&vulnerabilitiesOptions.id, "id", "", "", "id of the vulnerability");
  vulnerabilitiesCmd.Flags().Bool(&vulnerabilitiesOptions.allReferences, "all-references", "", false,
                                  "whether to show all references");
  group.AddCommand(vulnerabilitiesCmd);
}

}  // namespace commands::list
