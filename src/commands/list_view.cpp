#include "commands/list_view.hpp"

#include "vandrel/json_reader.hpp"

namespace commands {

bool EarlierThan(const vandrel::Timestamp& a, const vandrel::Timestamp& b) {
  if (a.UnixSeconds() != b.UnixSeconds()) return a.UnixSeconds() < b.UnixSeconds();
  return a.Nanos() < b.Nanos();
}

utils::Printable ReceivedJson(const std::optional<vandrel::HttpResponse>& response) {
  if (!response) return {};
  vandrel::Result<nlohmann::json> parsed = vandrel::ParseJson(response->body);
  return utils::Printable(std::move(parsed.value));
}

void PrintTable(Row header, std::vector<Row> rows, TableLayout layout) {
  message::tableBuilder table = message::NewTableBuilder();
  table.WithHeader(std::move(header)).WithContent(std::move(rows));
  if (layout.rowSeparator) table.WithRowSeperator();
  if (layout.rightAlignment) table.WithRightAlignment();
  table.Print();
}

}  // namespace commands
