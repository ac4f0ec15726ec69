/*
 * Builds the tool catalogue and derives the hints a client sees for a tool. One pass over a
 * constant table calls the families' registration functions, which fill the server, and gathers
 * the rows they added, tagged with their family. Annotations are worked out separately, from a
 * row's title and class alone.
 */
#include "mcp/catalogue.hpp"

#include "mcp/tools.hpp"

namespace mcp {

namespace {

using enum ToolClass;

// The table and the Family enum are kept in step by hand: a new family needs a value there and an
// entry here, at the same place.
struct FamilyTools {
  Family family;
  void (*add)(ToolRegistry& tools, const ToolRuntime& rt);
};

// The order of the families is the catalogue's; each family's file keeps the order of its tools.
constexpr FamilyTools kFamilies[] = {
    {Family::Whoami, registerWhoamiTools},
    {Family::Project, registerProjectTools},
    {Family::ProjectKey, registerProjectKeyTools},
    {Family::Init, registerInitTools},
    {Family::Stage, registerStageTools},
    {Family::Component, registerComponentTools},
    {Family::Build, registerBuildTools},
    {Family::Release, registerReleaseTools},
    {Family::Config, registerConfigTools},
    {Family::Backup, registerBackupTools},
    {Family::Log, registerLogTools},
    {Family::Notification, registerNotificationTools},
    {Family::Validate, registerValidateTools},
    {Family::Deployment, registerDeploymentTools},
    {Family::Session, registerSessionTools},
    {Family::Automation, registerAutomationTools},
};

}  // namespace

std::vector<CatalogueEntry> RegisterTools(Server& server, const ToolRuntime& rt) {
  std::vector<CatalogueEntry> rows;
  for (const FamilyTools& family : kFamilies) {
    // Made anew for each family, so that the rows read back below get the right tag and none is
    // collected twice.
    ToolRegistry tools(server);
    family.add(tools, rt);
    for (const ToolRow& row : tools.Rows()) rows.push_back({row, family.family});
  }
  return rows;
}

Message readOnlyToolAnnotations(std::string_view title) {
  return {{"title", title}, {"readOnlyHint", true}, {"idempotentHint", false}, {"openWorldHint", true}};
}

Message mutatingToolAnnotations(std::string_view title, bool destructive) {
  return {{"title", title},
          {"readOnlyHint", false},
          {"destructiveHint", destructive},
          {"idempotentHint", false},
          {"openWorldHint", true}};
}

Message AnnotationsOf(const ToolRow& row) {
  if (row.toolClass == ReadOnly) return readOnlyToolAnnotations(row.title);
  // Destructive gives destructiveHint true and Mutating gives false, which must be said: the
  // protocol takes a missing hint as true.
  return mutatingToolAnnotations(row.title, row.toolClass == Destructive);
}

}  // namespace mcp
