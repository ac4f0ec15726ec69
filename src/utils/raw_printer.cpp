#include "utils/raw_printer.hpp"

#include "message/output.hpp"
#include "vandrel/patterns.hpp"

namespace utils {

nlohmann::json ResponseValue(const vandrel::HttpResponse& response) {
  nlohmann::json value = {{"status", response.status}, {"status_code", response.statusCode}};
  if (response.body.empty()) return value;
  if (vandrel::NamesJson(vandrel::HeaderValue(response.headers, "Content-Type"))) {
    vandrel::JsonValueResult parsed = vandrel::ParseJson(response.body);
    if (!parsed.err) {
      value["body"] = std::move(parsed.value);
      return value;
    }
  }
  value["body"] = response.body;
  return value;
}

vandrel::Error jsonBuilder::Print() const {
  vandrel::JsonText json = content_.Json();
  if (json.err) return json.err;
  json.text += '\n';
  message::Write(message::MessageStream(), json.text);
  return vandrel::Error();
}

vandrel::Error yamlBuilder::Print() const {
  YamlText yaml = content_.Yaml();
  if (yaml.err) return yaml.err;
  yaml.text += '\n';
  message::Write(message::MessageStream(), yaml.text);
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
    return RawOutput{true, err ? vandrel::WrapPrefix(failure, std::move(err)) : vandrel::Error()};
  };
  if (raw_.rawType == "json") {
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
