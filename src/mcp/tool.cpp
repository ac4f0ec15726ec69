#include "mcp/tool.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "vandrel/json_reader.hpp"
#include "vandrel/json_writer.hpp"

namespace mcp {

namespace {

Message TextContent(const std::string& text) {
  return Message::array({{{"type", "text"}, {"text", text}}});
}

}  // namespace

Message ErrorResult(const std::string& text) { return {{"content", TextContent(text)}, {"isError", true}}; }

Message SuccessResult(const vandrel::Result<nlohmann::json>& output, const std::optional<std::string>& text) {
  if (output.err) return ErrorResult(output.err.Message());
  if (text && output.value.is_object()) {
    return {{"content", TextContent(*text)}, {"structuredContent", vandrel::ToJsonDocument(output.value)}};
  }
  vandrel::Result<std::string> json = vandrel::WriteJson(output.value);
  if (json.err) return ErrorResult(json.err.Message());
  return {{"content", TextContent(json.value)}, {"structuredContent", vandrel::ToJsonDocument(output.value)}};
}

ToolDefinition CatalogueDefinition(std::string_view name, std::string description, Schema inputSchema) {
  const CatalogueEntry* entry = FindCatalogueEntry(name);
  if (!entry) {
    std::fprintf(stderr, "tool %.*s is not in the catalogue\n", static_cast<int>(name.size()), name.data());
    std::abort();
  }
  return ToolDefinition{std::string(name), std::move(description), AnnotationsOf(*entry), std::move(inputSchema), {}};
}

std::chrono::nanoseconds clampSecondsDuration(std::int64_t seconds, std::int64_t min, std::int64_t max) {
  if (seconds <= 0) return std::chrono::nanoseconds(0);
  return std::chrono::seconds(std::clamp(seconds, min, max));
}

std::chrono::nanoseconds defaultedSecondsDuration(std::int64_t seconds, std::int64_t fallback, std::int64_t min,
                                                  std::int64_t max) {
  return clampSecondsDuration(seconds <= 0 ? fallback : seconds, min, max);
}

std::optional<std::string> optionalString(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace mcp
