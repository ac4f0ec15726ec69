/*
 * Sends a project manifest to the platform's validator and prints what it answers.
 * runValidateManifest reads the file under a size limit, toValidatorBytes replaces YAML or JSON
 * text with re-encoded JSON, and the result is posted through the session's client. The answer
 * goes out raw when the output format asks for that, otherwise printFindings shows it as messages.
 * A failure in any of these steps returns early with a prefix that names the step.
 */
#include "base/result.hpp"
#include "commands/validate/manifest.hpp"

#include <vector>

#include "base/path_text.hpp"
#include "cli/args.hpp"
#include "commands/handler.hpp"
#include "commands/validate/manifest_file.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "operations/manifest.hpp"
#include "operations/manifest_json.hpp"
#include "utils/raw_printer.hpp"
#include "utils/response.hpp"
#include "vandrel/api_pipeline.hpp"
#include "vandrel/json_reader.hpp"
#include "vandrel/json_writer.hpp"

namespace commands::validate {

namespace {

// Stands before manifestCmd because that object's initializer hands it to Handle, and globals of
// one file are initialized in the order of their definitions.
ManifestOptions manifestOptions;

cli::Command manifestCmd{{
    .use = "manifest <manifest>",
    .short_help = "Validate a manifest",
    .long_help = "Validates a project manifest locally.",
    .example = "  vandrel validate manifest /path/to/vandrel.yaml",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(manifestOptions, runValidateManifest, &ManifestOptions::path),
}};

// The path's text decides the format, directories included: ".json" anywhere is JSON, else
// ".yaml" or ".yml" is YAML, else the bytes go as they are.
vandrel::Error toValidatorBytes(const std::string& path, std::string& bytes) {
  // The order of the tests matters: "/srv/a.json/vandrel.yaml" contains both endings and is parsed
  // as JSON, because this test runs first.
  if (path.find(".json") != std::string::npos) {
    vandrel::Result<nlohmann::json> parsed = vandrel::ParseJson(bytes);
    if (parsed.err) return vandrel::WrapPrefix("Failed to parse JSON", parsed.err);
    // The parsed value is written out again, so the validator receives this encoding and not the
    // file's own spacing. The caller's bytes are replaced only after both steps succeed.
    vandrel::Result<std::string> text = vandrel::WriteJson(parsed.value);
    if (text.err) return vandrel::WrapPrefix("Failed to encode manifest data", text.err);
    bytes = std::move(text.value);
  } else if (path.find(".yaml") != std::string::npos || path.find(".yml") != std::string::npos) {
    operations::ManifestJson json = operations::ManifestToJson(bytes);
    if (json.err) {
      // One conversion covers parsing and encoding, so the failure kind picks the prefix that the
      // JSON branch would give for the same step.
      return vandrel::WrapPrefix(json.failure == operations::ManifestFailure::Encode ? "Failed to encode manifest data"
                                                                                      : "Failed to parse YAML",
                                 json.err.Unwrap());
    }
    bytes = std::move(json.text);
  }
  return {};
}

void printFindings(const vandrel::ApiResponse& answer, const std::string& name) {
  const auto& messages = answer.GetMessages();
  // A single "ok" is replaced by a sentence with the file's name. An "ok" that comes with other
  // findings is printed below in its own words.
  if (messages.size() == 1 && messages[0].GetType() == "ok") {
    message::Success("The specified manifest '" + name + "' is fine.");
    return;
  }
  // Warnings and errors are held back until the loop ends, which puts errors last, nearest the
  // prompt. An answer of error, ok, warning is printed as ok, warning, error. A finding of another
  // type prints nothing.
  std::vector<std::string> warnings, errors;
  for (const vandrel::ApiResponseMessage& finding : messages) {
    const std::string& type = finding.GetType();
    if (type == "ok") message::Success(finding.GetMessage());
    else if (type == "warning") warnings.push_back(finding.GetMessage());
    else if (type == "error") errors.push_back(finding.GetMessage());
  }
  for (const std::string& warning : warnings) message::Warning(warning);
  for (const std::string& error : errors) message::Error(error);
}

}  // namespace

vandrel::Error runValidateManifest(Env& env, const ManifestOptions& options) {
  const std::string name = vandrel::Utf8FromPath(vandrel::PathFromUtf8(options.path).filename());
  // An unsupported name only draws a warning and the check goes on. The comparison is exact, so
  // "Vandrel.yaml" is warned about too.
  if (name != "vandrel.yaml" && name != "vandrel.yml" && name != "vandrel.json") {
    message::Warning("Only these file names are supported by Vandrel: vandrel.yaml, vandrel.yml, vandrel.json");
  }
  vandrel::Result<std::string> manifest = ReadManifestFile(options.path, operations::kManifestMaxBytes);
  if (manifest.err) return vandrel::WrapPrefix("Failed to read manifest file", manifest.err);
  if (vandrel::Error err = toValidatorBytes(options.path, manifest.value)) return err;

  auto result = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineValidatorsManifestPost(env.ctx)
        .ManifestValidationRequest(operations::ManifestValidationRequestOf(manifest.value))
        .Execute();
  });
  // Runs before the error check so that a refused request still shows its response in the debug
  // output, provided there was one.
  if (result.response) utils::PrintResponseDebug(*result.response);
  if (result.err) return vandrel::WrapPrefix("Failed to validate manifest", result.err);
  // Once the raw printer has printed, its own error is the command's result and the findings are
  // not printed a second time as messages.
  if (utils::RawOutput raw = utils::NewRawPrinter().WithContent(result.value).WithType(env.output).Print(); raw.printed) {
    return raw.err;
  }
  printFindings(result.value.value_or(vandrel::ApiResponse{}), name);
  return {};
}

void AddManifest(cli::Command& group) { group.AddCommand(manifestCmd); }

}  // namespace commands::validate
