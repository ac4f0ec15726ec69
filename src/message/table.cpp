#include "message/table.hpp"

#include <algorithm>

#include "message/output.hpp"
#include "message/printers.hpp"
#include "message/visible.hpp"
#include "message/width.hpp"

namespace message {

namespace {

constexpr std::string_view kHeaderSgr = "96";
constexpr std::string_view kSeparatorSgr = "90";

// The lines of a cell, as views into it.
template <class F>
void EachLine(std::string_view cell, F&& visit) {
  for (;;) {
    std::size_t nl = cell.find('\n');
    visit(cell.substr(0, nl));
    if (nl == std::string_view::npos) return;
    cell.remove_prefix(nl + 1);
  }
}

// Line `index` of a cell; empty past its last line.
std::string_view LineOf(std::string_view cell, std::size_t index) {
  for (; index > 0; --index) {
    std::size_t nl = cell.find('\n');
    if (nl == std::string_view::npos) return {};
    cell.remove_prefix(nl + 1);
  }
  return cell.substr(0, cell.find('\n'));
}

std::size_t LineCount(std::string_view cell) {
  return 1 + static_cast<std::size_t>(std::count(cell.begin(), cell.end(), '\n'));
}

// A cell of printable ASCII, as most are: one line, one column a byte, nothing to escape.
bool IsPlain(std::string_view cell) { return PrintableAsciiPrefix(cell) == cell.size(); }

void Repeat(std::string& out, std::string_view piece, int times) {
  for (int i = 0; i < times; ++i) out += piece;
}

std::vector<std::string> VisibleRow(const std::vector<std::string>& row) {
  std::vector<std::string> out;
  out.reserve(row.size());
  for (const std::string& cell : row) out.push_back(Visible(cell));
  return out;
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

tableBuilder& tableBuilder::WithStyledCells() {
  table_.styledCells = true;
  return *this;
}

void tableBuilder::Print() const { Write(MessageStream(), Render()); }

std::string tableBuilder::Render() const {
  const std::size_t rowCount = table_.tableContent.size() + 1;
  auto givenRow = [&](std::size_t r) -> const std::vector<std::string>& {
    return r == 0 ? table_.tableHeader : table_.tableContent[r - 1];
  };
  // Which cells, in row order, are plain: the checks below are short for them, and most cells are.
  // An escaped copy of a plain cell is the cell itself, so the marks hold for the copies too.
  std::vector<char> plain;
  plain.reserve(rowCount * table_.tableHeader.size());
  bool escape = false;
  for (std::size_t r = 0; r < rowCount; ++r) {
    for (const std::string& cell : givenRow(r)) {
      plain.push_back(IsPlain(cell));
      // Escaped copies of the cells only when some cell holds a control character: most tables have none.
      if (!plain.back() && !table_.styledCells && !escape) escape = NeedsEscapes(cell);
    }
  }
  std::vector<std::vector<std::string>> shown;
  if (escape) {
    shown.reserve(rowCount);
    for (std::size_t r = 0; r < rowCount; ++r) shown.push_back(VisibleRow(givenRow(r)));
  }
  auto rowAt = [&](std::size_t r) -> const std::vector<std::string>& { return escape ? shown[r] : givenRow(r); };

  std::vector<int> widths;
  for (std::size_t r = 0, k = 0; r < rowCount; ++r) {
    const auto& row = rowAt(r);
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t c = 0; c < row.size(); ++c, ++k) {
      if (plain[k]) {
        widths[c] = std::max(widths[c], static_cast<int>(row[c].size()));
        continue;
      }
      EachLine(row[c], [&](std::string_view line) { widths[c] = std::max(widths[c], DisplayWidth(line)); });
    }
  }
  // Every line is as wide as the widest: each cell is padded to its column, and neither a colour
  // code nor a character runs across the blank or separator that follows a cell.
  int widest = widths.empty() ? 0 : 3 * static_cast<int>(widths.size() - 1);
  for (int width : widths) widest += width;

  const std::string separator = Colorize(" | ", kSeparatorSgr);
  std::string rule;
  Repeat(rule, "─", widest);
  rule = Colorize(rule, kSeparatorSgr);
  std::string out;
  // Room for one line of each row, colour codes included; taller rows grow it.
  out.reserve((static_cast<std::size_t>(widest) + 8 + separator.size() * widths.size()) * (rowCount + 3));
  out += "┌";
  Repeat(out, "─", widest + 2);
  out += "┐\n";
  auto pad = [&](int blanks) { out.append(static_cast<std::size_t>(std::max(0, blanks)), ' '); };
  for (std::size_t r = 0, k = 0; r < rowCount; ++r) {
    const auto& row = rowAt(r);
    const char* plainCell = plain.data() + k;
    k += row.size();
    std::size_t height = 1;
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (!plainCell[c]) height = std::max(height, LineCount(row[c]));
    }
    for (std::size_t l = 0; l < height; ++l) {
      out += "| ";
      for (std::size_t c = 0; c < widths.size(); ++c) {
        if (c > 0) out += separator;
        std::string_view text;
        int width = 0;
        if (c < row.size() && plainCell[c]) {
          if (l == 0) text = row[c];
          width = static_cast<int>(text.size());
        } else if (c < row.size()) {
          text = LineOf(row[c], l);
          width = DisplayWidth(text);
        }
        int blanks = widths[c] - width;
        if (table_.rightAlignment) pad(blanks);
        if (r == 0) out += Colorize(text, kHeaderSgr);
        else out += text;
        if (!table_.rightAlignment) pad(blanks);
      }
      out += " |\n";
    }
    const bool last = r + 1 == rowCount;
    if (r == 0 || (table_.rowSeperator && !last)) out += "| " + rule + " |\n";
  }
  out += "└";
  Repeat(out, "─", widest + 2);
  out += "┘\n";
  return out;
}

}  // namespace message
