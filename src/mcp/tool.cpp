/*
 * Turns a tool's outcome into the message its caller receives, and passes each registration on to
 * the server while keeping its catalogue row. Failures become messages flagged isError instead of
 * exceptions. The remaining functions turn optional arguments into the values that operations
 * take.
 */
#include "mcp/tool.hpp"

#include <algorithm>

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
  // A given text counts only beside an object; for an array or null it is dropped and the JSON
  // text is sent.
  if (text && output.value.is_object()) {
    return {{"content", TextContent(*text)}, {"structuredContent", vandrel::ToJsonDocument(output.value)}};
  }
  vandrel::Result<std::string> json = vandrel::WriteJson(output.value);
  if (json.err) return ErrorResult(json.err.Message());
  return {{"content", TextContent(json.value)}, {"structuredContent", vandrel::ToJsonDocument(output.value)}};
}

void ToolRegistry::Add(const ToolRow& row, std::string description, Schema inputSchema,
                       std::function<Message(const ToolCall& call, const nlohmann::json& arguments)> call) {
  // Rows keep the order of the calls, which is the order Rows() hands out.
  rows_.push_back(row);
  server_.Register(
      ToolDefinition{std::string(row.name), std::move(description), AnnotationsOf(row), std::move(inputSchema),
                     std::move(call)});
}

std::chrono::nanoseconds clampSecondsDuration(std::int64_t seconds, std::int64_t min, std::int64_t max) {
  // Tested before the clamp, which would otherwise lift 0 to `min`: with 1 to 60, 0 stays 0 and 90
  // becomes 60 s.
  if (seconds <= 0) return std::chrono::nanoseconds(0);
  return std::chrono::seconds(std::clamp(seconds, min, max));
}

std::chrono::nanoseconds defaultedSecondsDuration(std::int64_t seconds, std::int64_t fallback, std::int64_t min,
                                                  std::int64_t max) {
  // The fallback is clamped too: 30 with a `max` of 20 gives 20 s.
  return clampSecondsDuration(seconds <= 0 ? fallback : seconds, min, max);
}

std::optional<std::string> optionalString(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace mcp
