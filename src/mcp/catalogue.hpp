#pragma once
// The tool catalogue: each tool's row (name, title, annotation class), the family that registers
// it, and the annotations a row gives. A row is written where its tool is registered, in the
// family's file (tools_<family>.cpp), so that one file holds all of a tool; RegisterTools
// (catalogue.cpp) calls the families in their fixed order, and the catalogue is what they register.

#include <string_view>
#include <vector>

#include "mcp/jsonrpc.hpp"

namespace mcp {

class Server;
class ToolRuntime;

enum class ToolClass { ReadOnly, Mutating, Destructive };

// In the order RegisterTools registers them.
enum class Family {
  Whoami,
  Project,
  ProjectKey,
  Init,
  Stage,
  Component,
  Build,
  Release,
  Config,
  Backup,
  Log,
  Notification,
  Validate,
  Deployment,
  Session,
  Automation,
};

// A tool's row, as its registration writes it: {"vandrel_get_build", "Get build", ReadOnly}.
// All three are required, and a row without a title or with a name outside "vandrel_" does not
// compile.
struct ToolRow {
  consteval ToolRow(std::string_view rowName, std::string_view rowTitle, ToolClass rowClass)
      : name(rowName), title(rowTitle), toolClass(rowClass) {
    if (title.empty() || !name.starts_with("vandrel_")) throw "a tool row needs a vandrel_ name and a title";
  }

  std::string_view name;
  std::string_view title;
  ToolClass toolClass;
};

// A row with the family that registered it.
struct CatalogueEntry : ToolRow {
  Family family;
};

// Registers every family's tools on `server`, family by family in the order above, each family's
// in its own order; returns their rows, in that order.
std::vector<CatalogueEntry> RegisterTools(Server& server, const ToolRuntime& rt);

// {"title","readOnlyHint":true,"idempotentHint":false,"openWorldHint":true}
Message readOnlyToolAnnotations(std::string_view title);
// As above with "readOnlyHint":false and "destructiveHint" always written.
Message mutatingToolAnnotations(std::string_view title, bool destructive);
Message AnnotationsOf(const ToolRow& row);

}  // namespace mcp
