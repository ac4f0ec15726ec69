#pragma once
// The tool catalogue: every tool's name, title, annotation class and family, in registration
// order. It is the one list of what the server offers; AddTool takes a tool's title and
// annotations from here, and a tool missing from it cannot be registered.

#include <optional>
#include <span>
#include <string_view>

#include "mcp/jsonrpc.hpp"

namespace mcp {

enum class ToolClass { ReadOnly, Mutating, Destructive };

// In the order NewServer registers them.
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

struct CatalogueEntry {
  std::string_view name;
  std::string_view title;
  ToolClass toolClass;
  Family family;
};

std::span<const CatalogueEntry> Catalogue();
const CatalogueEntry* FindCatalogueEntry(std::string_view name);

// {"title","readOnlyHint":true,"idempotentHint":false,"openWorldHint":true}
Message readOnlyToolAnnotations(std::string_view title);
// As above with "readOnlyHint":false and "destructiveHint" always written.
Message mutatingToolAnnotations(std::string_view title, bool destructive);
Message AnnotationsOf(const CatalogueEntry& entry);

}  // namespace mcp
