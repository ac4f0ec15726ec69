#include "mcp/catalogue.hpp"

#include <algorithm>
#include <cstdlib>

#include "mcp/tools.hpp"

namespace mcp {

namespace {

using enum ToolClass;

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

// The catalogue registers the tools on a server that never serves: no handler runs there, so
// nothing asks this runtime anything.
class NoRuntime final : public ToolRuntime {
 public:
  vandrel::APIClient& Client() const override { std::abort(); }
  std::string Endpoint() const override { return ""; }
  std::string Profile() const override { return ""; }
  std::string AuthMethod() const override { return ""; }
};

}  // namespace

std::vector<CatalogueEntry> RegisterTools(Server& server, const ToolRuntime& rt) {
  std::vector<CatalogueEntry> rows;
  for (const FamilyTools& family : kFamilies) {
    ToolRegistry tools(server);
    family.add(tools, rt);
    for (const ToolRow& row : tools.Rows()) rows.push_back({row, family.family});
  }
  return rows;
}

std::span<const CatalogueEntry> Catalogue() {
  static const std::vector<CatalogueEntry> catalogue = [] {
    Server unserved("", "");
    return RegisterTools(unserved, NoRuntime());
  }();
  return catalogue;
}

const CatalogueEntry* FindCatalogueEntry(std::string_view name) {
  std::span<const CatalogueEntry> catalogue = Catalogue();
  auto it = std::find_if(catalogue.begin(), catalogue.end(),
                         [&](const CatalogueEntry& entry) { return entry.name == name; });
  return it == catalogue.end() ? nullptr : &*it;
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
  return mutatingToolAnnotations(row.title, row.toolClass == Destructive);
}

}  // namespace mcp
