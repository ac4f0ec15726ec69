/*
 * Turns plain values into the text that table cells show, with a colour for build states. No state
 * is kept between calls.
 */
#include "commands/cells.hpp"

namespace commands {

message::StyledText BuildStatus(const std::string& status) {
  if (status == "succeeded") return Green(status);
  if (status == "running") return Yellow(status);
  if (status == "pending") return Gray(status);
  return Red(status);
}

std::string NameWithDisplay(const std::string& name, const std::string& displayName) {
  if (displayName.empty()) return name;
  // One allocation per cell: a list of thousands builds this for every row.
  std::string cell;
  // The 3 covers the space and both parentheses: "api" with "My API" needs 3 + 6 + 3 = 12 bytes
  // for "api (My API)".
  cell.reserve(name.size() + displayName.size() + 3);
  cell.append(name).append(" (").append(displayName).append(")");
  return cell;
}

std::string ShortCommit(const std::string& commit) { return commit.substr(0, 11); }

std::string Join(const std::vector<std::string>& texts, const std::string& separator) {
  std::string joined;
  // The separator goes before each text but the first, so an empty list gives "".
  for (size_t i = 0; i < texts.size(); ++i) joined += (i == 0 ? "" : separator) + texts[i];
  return joined;
}

}  // namespace commands
