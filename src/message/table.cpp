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

// The line that `cell` starts with. A carriage return right before the line break is part of the
// break, which the table draws itself: left in, it would send the rest of the row back over it.
std::string_view FirstLine(std::string_view cell) {
  std::string_view line = cell.substr(0, cell.find('\n'));
  if (line.size() < cell.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The lines of a cell, as views into it.
template <class F>
void EachLine(std::string_view cell, F&& visit) {
  for (;;) {
    std::size_t nl = cell.find('\n');
    visit(FirstLine(cell));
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
  return FirstLine(cell);
}

std::size_t LineCount(std::string_view cell) {
  return 1 + static_cast<std::size_t>(std::count(cell.begin(), cell.end(), '\n'));
}

// A cell of printable ASCII, as most are: one line, one column a byte, nothing to escape.
bool IsPlain(const Cell& cell) { return PrintableAsciiPrefix(cell.Text()) == cell.Text().size(); }

void Repeat(std::string& out, std::string_view piece, int times) {
  for (int i = 0; i < times; ++i) out += piece;
}

}  // namespace

tableBuilder NewTableBuilder() { return tableBuilder(); }

tableBuilder& tableBuilder::WithHeader(std::vector<Cell> header) {
  table_.tableHeader = std::move(header);
  return *this;
}

tableBuilder& tableBuilder::WithContent(std::vector<std::vector<Cell>> rows) {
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
  const std::size_t rowCount = table_.tableContent.size() + 1;
  auto rowAt = [&](std::size_t r) -> const std::vector<Cell>& {
    return r == 0 ? table_.tableHeader : table_.tableContent[r - 1];
  };
  // Which cells, in row order, are plain: the work below is short for them, and most cells are.
  std::vector<char> plain;
  plain.reserve(rowCount * table_.tableHeader.size());
  std::vector<int> widths;
  for (std::size_t r = 0; r < rowCount; ++r) {
    const auto& row = rowAt(r);
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t c = 0; c < row.size(); ++c) {
      const std::string& text = row[c].Text();
      plain.push_back(IsPlain(row[c]));
      if (plain.back()) {
        widths[c] = std::max(widths[c], static_cast<int>(text.size()));
        continue;
      }
      EachLine(text, [&](std::string_view line) { widths[c] = std::max(widths[c], VisibleWidth(line)); });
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
    const std::string_view base = r == 0 ? kHeaderSgr : std::string_view();
    std::size_t height = 1;
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (!plainCell[c]) height = std::max(height, LineCount(row[c].Text()));
    }
    for (std::size_t l = 0; l < height; ++l) {
      out += "| ";
      for (std::size_t c = 0; c < widths.size(); ++c) {
        if (c > 0) out += separator;
        std::string_view line;
        int width = 0;
        if (c < row.size() && plainCell[c]) {
          if (l == 0) line = row[c].Text();
          width = static_cast<int>(line.size());
        } else if (c < row.size()) {
          line = LineOf(row[c].Text(), l);
          width = VisibleWidth(line);
        }
        int blanks = widths[c] - width;
        if (table_.rightAlignment) pad(blanks);
        // A line is empty past its cell's end, and a plain cell in the terminal's colour is its text.
        if (!line.empty() && plainCell[c] && base.empty() && !row[c].Styled()) {
          out += line;
        } else if (!line.empty()) {
          const std::size_t begin = static_cast<std::size_t>(line.data() - row[c].Text().data());
          row[c].DrawTo(out, begin, begin + line.size(), base);
        }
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
