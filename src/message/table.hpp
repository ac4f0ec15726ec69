#pragma once
// The boxed table: a header row, content rows, optional separator lines between content rows and
// optional right alignment. Widths count displayed cells, so colour codes and wide characters
// keep the columns straight. Control characters in cells are shown as escapes (see Visible), unless
// the caller styles the cells itself.

#include <string>
#include <vector>

namespace message {

struct table {
  std::vector<std::string> tableHeader;
  std::vector<std::vector<std::string>> tableContent;
  bool rowSeperator = false;
  bool rightAlignment = false;
  bool styledCells = false;
};

class tableBuilder {
 public:
  tableBuilder& WithHeader(std::vector<std::string> header);
  tableBuilder& WithContent(std::vector<std::vector<std::string>> rows);
  tableBuilder& WithRowSeperator();
  tableBuilder& WithRightAlignment();
  // The cells hold colour codes of the caller's, which has passed the platform's text through
  // Visible itself: they are drawn as they are.
  tableBuilder& WithStyledCells();
  // Prints the box and a line break, in one write, on the message stream.
  void Print() const;

 private:
  std::string Render() const;

  table table_;
};

tableBuilder NewTableBuilder();

}  // namespace message
