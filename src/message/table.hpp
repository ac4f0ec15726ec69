#pragma once
// The boxed table: a header row, content rows, optional separator lines between content rows and
// optional right alignment. A cell is text plus the colours of its parts (StyledText): the table
// shows the text's control characters as escapes (see Visible) and then draws the colours, so
// widths count what shows and wide characters keep the columns straight.

#include <vector>

#include "message/styled_text.hpp"

namespace message {

using Cell = StyledText;

struct table {
  std::vector<Cell> tableHeader;
  std::vector<std::vector<Cell>> tableContent;
  bool rowSeperator = false;
  bool rightAlignment = false;
};

class tableBuilder {
 public:
  tableBuilder& WithHeader(std::vector<Cell> header);
  tableBuilder& WithContent(std::vector<std::vector<Cell>> rows);
  tableBuilder& WithRowSeperator();
  tableBuilder& WithRightAlignment();
  // Prints the box and a line break, in one write, on the message stream.
  void Print() const;

 private:
  std::string Render() const;

  table table_;
};

tableBuilder NewTableBuilder();

}  // namespace message
