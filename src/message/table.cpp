#include "message/table.hpp"

#include <algorithm>

#include "message/output.hpp"
#include "message/printers.hpp"
#include "message/width.hpp"

namespace message {

namespace {

constexpr std::string_view kHeaderSgr = "96";
constexpr std::string_view kSeparatorSgr = "90";

std::vector<std::string> SplitLines(const std::string& cell) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t nl = cell.find('\n', start);
    lines.push_back(cell.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) return lines;
    start = nl + 1;
  }
}

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::string Pad(const std::string& text, int width, bool right) {
  std::string blanks(static_cast<std::size_t>(std::max(0, width - DisplayWidth(text))), ' ');
  return right ? blanks + text : text + blanks;
}

}  // namespace

tableBuilder NewTableBuilder() { return tableBuilder(); }

tableBuilder& tableBuilder::WithHeader(std::vector<std::string> header) {
  table_.tableHeader = std::move(header);
  return *this;
}

tableBuilder& tableBuilder::WithContent(std::vector<std::vector<std::string>> rows) {
  table_.tableContent = std::move(rows);
  return *this;
}

tableBuilder& tableBuilder::WithRowSeperator() {
  table_.rowSeperator = true;
  return *this;
}

tableBuilder& tableBuilder::WithRightAlignment() {
  table_.rightAlignment = true;
  return *this;
}

void tableBuilder::Print() const { Write(MessageStream(), Render()); }

std::string tableBuilder::Render() const {
  // Each row as its cells, each cell as its lines.
  std::vector<std::vector<std::vector<std::string>>> rows;
  rows.reserve(table_.tableContent.size() + 1);
  for (const auto* row = &table_.tableHeader;;) {
    std::vector<std::vector<std::string>> cells;
    for (const std::string& cell : *row) cells.push_back(SplitLines(cell));
    rows.push_back(std::move(cells));
    std::size_t next = rows.size() - 1;
    if (next >= table_.tableContent.size()) break;
    row = &table_.tableContent[next];
  }

  std::vector<int> widths;
  for (const auto& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t c = 0; c < row.size(); ++c) {
      for (const std::string& line : row[c]) widths[c] = std::max(widths[c], DisplayWidth(line));
    }
  }

  const std::string separator = Colorize(" | ", kSeparatorSgr);
  // Block lines; a rule line is drawn once the widest line is known.
  struct BlockLine {
    bool rule;
    std::string text;
  };
  std::vector<BlockLine> block;
  int widest = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto& row = rows[r];
    std::size_t height = 1;
    for (const auto& cell : row) height = std::max(height, cell.size());
    for (std::size_t l = 0; l < height; ++l) {
      std::string line;
      for (std::size_t c = 0; c < widths.size(); ++c) {
        if (c > 0) line += separator;
        std::string text = c < row.size() && l < row[c].size() ? row[c][l] : "";
        if (r == 0) text = Colorize(text, kHeaderSgr);
        line += Pad(text, widths[c], table_.rightAlignment);
      }
      widest = std::max(widest, DisplayWidth(line));
      block.push_back({false, std::move(line)});
    }
    bool last = r + 1 == rows.size();
    if (r == 0 || (table_.rowSeperator && !last)) block.push_back({true, ""});
  }

  const std::string rule = Colorize(Repeat("─", widest), kSeparatorSgr);
  std::string out = "┌" + Repeat("─", widest + 2) + "┐\n";
  for (const BlockLine& line : block) {
    out += "| " + (line.rule ? rule : Pad(line.text, widest, false)) + " |\n";
  }
  out += "└" + Repeat("─", widest + 2) + "┘\n";
  return out;
}

}  // namespace message
