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

// Row 0 is the header.
const std::vector<Cell>& RowAt(const table& t, std::size_t r) { return r == 0 ? t.tableHeader : t.tableContent[r - 1]; }

// What drawing needs to know of the table: the width of each column and of every line inside the
// box, and which cells, in row order, are plain: the work is short for them, and most cells are.
struct Layout {
  std::vector<int> widths;
  std::vector<char> plain;
  int widest = 0;
};

// Widens the columns to the widest line of each of the row's cells.
void MeasureRow(const std::vector<Cell>& row, Layout& layout) {
  std::vector<int>& widths = layout.widths;
  if (widths.size() < row.size()) widths.resize(row.size(), 0);
  for (std::size_t c = 0; c < row.size(); ++c) {
    const std::string& text = row[c].Text();
    layout.plain.push_back(IsPlain(row[c]));
    if (layout.plain.back()) {
      widths[c] = std::max(widths[c], static_cast<int>(text.size()));
      continue;
    }
    EachLine(text, [&](std::string_view line) { widths[c] = std::max(widths[c], VisibleWidth(line)); });
  }
}

Layout Measure(const table& t) {
  const std::size_t rowCount = t.tableContent.size() + 1;
  Layout layout;
  layout.plain.reserve(rowCount * t.tableHeader.size());
  for (std::size_t r = 0; r < rowCount; ++r) MeasureRow(RowAt(t, r), layout);
  // Every line is as wide as the widest: each cell is padded to its column, and neither a colour
  // code nor a character runs across the blank or separator that follows a cell.
  layout.widest = layout.widths.empty() ? 0 : 3 * static_cast<int>(layout.widths.size() - 1);
  for (int width : layout.widths) layout.widest += width;
  return layout;
}

// The lines a row takes: as many as its tallest cell has.
std::size_t RowHeight(const std::vector<Cell>& row, const char* plain) {
  std::size_t height = 1;
  for (std::size_t c = 0; c < row.size(); ++c) {
    if (!plain[c]) height = std::max(height, LineCount(row[c].Text()));
  }
  return height;
}

// The pieces drawn between and under the cells, the same for every row.
struct Strokes {
  std::string separator;
  std::string rule;
  bool rightAlignment;
  // Whether colour is on, and the bytes of one line of a plain row (DrawPlainRow).
  bool color;
  std::size_t plainLineLength;
};

std::string Rule(int widest) {
  std::string rule;
  Repeat(rule, "─", widest);
  return Colorize(rule, kSeparatorSgr);
}

Strokes StrokesOf(const Layout& layout, bool rightAlignment) {
  Strokes strokes{Colorize(" | ", kSeparatorSgr), Rule(layout.widest), rightAlignment, ColorEnabled(), 0};
  const std::size_t columns = layout.widths.size();
  strokes.plainLineLength = 2 + 3 + strokes.separator.size() * (columns == 0 ? 0 : columns - 1);
  for (int width : layout.widths) strokes.plainLineLength += static_cast<std::size_t>(width);
  return strokes;
}

void DrawBorder(std::string& out, std::string_view left, std::string_view right, int widest) {
  out += left;
  Repeat(out, "─", widest + 2);
  out += right;
  out += '\n';
}

// Line `l` of a cell, padded to `width` on the side its alignment leaves free.
void DrawCellLine(std::string& out, const Cell& cell, bool plain, std::size_t l, int width, std::string_view base,
                  bool rightAlignment) {
  std::string_view line;
  int lineWidth = 0;
  if (plain) {
    if (l == 0) line = cell.Text();
    lineWidth = static_cast<int>(line.size());
  } else {
    line = LineOf(cell.Text(), l);
    lineWidth = VisibleWidth(line);
  }
  auto pad = [&] { out.append(static_cast<std::size_t>(std::max(0, width - lineWidth)), ' '); };
  if (rightAlignment) pad();
  // A line is empty past its cell's end, and a plain cell in the terminal's colour is its text.
  if (!line.empty() && plain && base.empty() && !cell.Styled()) {
    out += line;
  } else if (!line.empty()) {
    const std::size_t begin = static_cast<std::size_t>(line.data() - cell.Text().data());
    cell.DrawTo(out, begin, begin + line.size(), base);
  }
  if (!rightAlignment) pad();
}

// Whether the row is one line of plain cells that show as their bytes, as most content rows do:
// in the terminal's colour, or with colour off.
bool IsPlainRow(const std::vector<Cell>& row, const char* plain, std::string_view base, bool color) {
  if (color && !base.empty()) return false;
  for (std::size_t c = 0; c < row.size(); ++c) {
    if (!plain[c] || (color && row[c].Styled())) return false;
  }
  return true;
}

// A plain row's line, written in place: blanks first, each cell's bytes over them.
void DrawPlainRow(std::string& out, const std::vector<Cell>& row, const std::vector<int>& widths,
                  const Strokes& strokes) {
  const std::string_view separator = strokes.separator;
  const std::size_t start = out.size();
  out.resize(start + strokes.plainLineLength, ' ');
  char* at = out.data() + start;
  at[0] = '|';
  at += 2;
  for (std::size_t c = 0; c < widths.size(); ++c) {
    if (c > 0) at = std::copy(separator.begin(), separator.end(), at);
    const std::size_t width = static_cast<std::size_t>(widths[c]);
    if (c < row.size()) {
      const std::string& text = row[c].Text();
      std::copy(text.begin(), text.end(), strokes.rightAlignment ? at + (width - text.size()) : at);
    }
    at += width;
  }
  at[1] = '|';
  at[2] = '\n';
}

// Every line of a row; a column the row has no cell for is blank. `base` is the colour of the
// row's text where its cells give none.
void DrawRow(std::string& out, const std::vector<Cell>& row, const char* plain, const std::vector<int>& widths,
             std::string_view base, const Strokes& strokes) {
  if (IsPlainRow(row, plain, base, strokes.color)) {
    DrawPlainRow(out, row, widths, strokes);
    return;
  }
  const std::size_t height = RowHeight(row, plain);
  for (std::size_t l = 0; l < height; ++l) {
    out += "| ";
    for (std::size_t c = 0; c < widths.size(); ++c) {
      if (c > 0) out += strokes.separator;
      if (c < row.size()) {
        DrawCellLine(out, row[c], plain[c], l, widths[c], base, strokes.rightAlignment);
      } else {
        out.append(static_cast<std::size_t>(widths[c]), ' ');
      }
    }
    out += " |\n";
  }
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
  const Layout layout = Measure(table_);
  const Strokes strokes = StrokesOf(layout, table_.rightAlignment);
  const std::size_t rowCount = table_.tableContent.size() + 1;
  std::string out;
  // Room for one line of each row, colour codes included; taller rows grow it.
  out.reserve((static_cast<std::size_t>(layout.widest) + 8 + strokes.separator.size() * layout.widths.size()) *
              (rowCount + 3));
  DrawBorder(out, "┌", "┐", layout.widest);
  for (std::size_t r = 0, k = 0; r < rowCount; ++r) {
    const auto& row = RowAt(table_, r);
    DrawRow(out, row, layout.plain.data() + k, layout.widths, r == 0 ? kHeaderSgr : std::string_view(), strokes);
    k += row.size();
    const bool last = r + 1 == rowCount;
    if (r == 0 || (table_.rowSeperator && !last)) out += "| " + strokes.rule + " |\n";
  }
  DrawBorder(out, "└", "┘", layout.widest);
  return out;
}

}  // namespace message
