/*
 * Prints a call's answer as JSON or YAML on the message stream. rawPrinter matches the requested
 * type and hands its content to a new builder, which encodes the whole text before writing, so a
 * failed encoding leaves no partial output. ResponseValue supplies the content for answers without
 * a record.
 */
#include "utils/raw_printer.hpp"

#include "message/output.hpp"
#include "vandrel/patterns.hpp"

namespace utils {

nlohmann::json ResponseValue(const vandrel::HttpResponse& response) {
  nlohmann::json value = {{"status", response.status}, {"status_code", response.statusCode}};
  if (response.body.empty()) return value;
  // A body that is declared as JSON but does not parse falls through and is shown as text.
  if (vandrel::NamesJson(vandrel::HeaderValue(response.headers, "Content-Type"))) {
    vandrel::Result<nlohmann::json> parsed = vandrel::ParseJson(response.body);
    if (!parsed.err) {
      value["body"] = std::move(parsed.value);
      return value;
    }
  }
  value["body"] = response.body;
  return value;
}

vandrel::Error jsonBuilder::Print() const {
  vandrel::Result<std::string> json = content_.Json();
  if (json.err) return json.err;
  json.value += '\n';
  message::Write(message::MessageStream(), json.value);
  return vandrel::Error();
}

vandrel::Error yamlBuilder::Print() const {
  vandrel::Result<std::string> yaml = content_.Yaml();
  if (yaml.err) return yaml.err;
  yaml.value += '\n';
  message::Write(message::MessageStream(), yaml.value);
  return vandrel::Error();
}

rawPrinter& rawPrinter::WithContent(Printable content) {
  raw_.content = std::move(content);
  return *this;
}

rawPrinter& rawPrinter::WithType(std::string rawType) {
  raw_.rawType = std::move(rawType);
  return *this;
}

RawOutput rawPrinter::Print() const {
  auto printed = [](vandrel::Error err, const char* failure) {
    // `printed` is true even on failure: the type was recognised, so the caller must report the
    // error and not print its own table.
    return RawOutput{true, err ? vandrel::WrapPrefix(failure, std::move(err)) : vandrel::Error()};
  };
  if (raw_.rawType == "json") {
    // Copying the content copies its encoding functions, which share what they hold.
    return printed(NewJSONBuilder().WithContent(raw_.content).Print(), "Error while printing raw json output");
  }
  if (raw_.rawType == "yaml") {
    return printed(NewYAMLBuilder().WithContent(raw_.content).Print(), "Error while printing raw yaml output");
  }
  return {};
}

jsonBuilder NewJSONBuilder() { return jsonBuilder(); }
yamlBuilder NewYAMLBuilder() { return yamlBuilder(); }
rawPrinter NewRawPrinter() { return rawPrinter(); }

}  // namespace utils
