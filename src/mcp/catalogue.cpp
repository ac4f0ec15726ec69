#include "mcp/catalogue.hpp"

#include <algorithm>
#include <iterator>

namespace mcp {

namespace {

using enum ToolClass;

constexpr CatalogueEntry kCatalogue[] = {
    {"vandrel_whoami", "Who am I", ReadOnly, Family::Whoami},
    {"vandrel_list_projects", "List projects", ReadOnly, Family::Project},
    {"vandrel_get_project", "Get project", ReadOnly, Family::Project},
    {"vandrel_create_project", "Create project", Mutating, Family::Project},
    {"vandrel_update_project", "Update project", Mutating, Family::Project},
    {"vandrel_delete_project", "Delete project", Destructive, Family::Project},
    {"vandrel_restore_project", "Restore project", Mutating, Family::Project},
    {"vandrel_list_project_members", "List project members", ReadOnly, Family::Project},
    {"vandrel_add_project_member", "Add project member", Mutating, Family::Project},
    {"vandrel_remove_project_member", "Remove project member", Destructive, Family::Project},
    {"vandrel_orient_project", "Orient project", ReadOnly, Family::Project},
    {"vandrel_create_ssh_key", "Create SSH key", Mutating, Family::ProjectKey},
    {"vandrel_get_ssh_key", "Get SSH key", ReadOnly, Family::ProjectKey},
    {"vandrel_set_pat", "Set personal access token", Mutating, Family::ProjectKey},
    {"vandrel_init", "Initialize / vandrelize a repository", ReadOnly, Family::Init},
    {"vandrel_list_stages", "List stages", ReadOnly, Family::Stage},
    {"vandrel_get_stage", "Get stage", ReadOnly, Family::Stage},
    {"vandrel_create_stage", "Create stage", Mutating, Family::Stage},
    {"vandrel_update_stage", "Update stage", Mutating, Family::Stage},
    {"vandrel_delete_stage", "Delete stage", Destructive, Family::Stage},
    {"vandrel_restore_stage", "Restore stage", Mutating, Family::Stage},
    {"vandrel_list_components", "List components", ReadOnly, Family::Component},
    {"vandrel_get_component", "Get component", ReadOnly, Family::Component},
    {"vandrel_get_component_status", "Get component status", ReadOnly, Family::Component},
    {"vandrel_wait_for_component", "Wait for component", ReadOnly, Family::Component},
    {"vandrel_list_builds", "List builds", ReadOnly, Family::Build},
    {"vandrel_get_build", "Get build", ReadOnly, Family::Build},
    {"vandrel_get_build_manifest", "Get build manifest", ReadOnly, Family::Build},
    {"vandrel_list_build_components", "List build components", ReadOnly, Family::Build},
    {"vandrel_get_build_component", "Get build component", ReadOnly, Family::Build},
    {"vandrel_list_build_commits", "List build commits", ReadOnly, Family::Build},
    {"vandrel_get_build_vulnerability_summary", "Get build vulnerability summary", ReadOnly, Family::Build},
    {"vandrel_get_build_component_vulnerabilities", "Get build component vulnerabilities", ReadOnly, Family::Build},
    {"vandrel_get_build_component_vulnerability", "Get build component vulnerability", ReadOnly, Family::Build},
    {"vandrel_wait_for_build", "Wait for build", ReadOnly, Family::Build},
    {"vandrel_list_releases", "List releases", ReadOnly, Family::Release},
    {"vandrel_get_release", "Get release", ReadOnly, Family::Release},
    {"vandrel_get_current_release", "Get current release", ReadOnly, Family::Release},
    {"vandrel_wait_for_release", "Wait for release", ReadOnly, Family::Release},
    {"vandrel_list_configs", "List configs", ReadOnly, Family::Config},
    {"vandrel_list_config_data", "List config data", ReadOnly, Family::Config},
    {"vandrel_set_config_data", "Set config data", Destructive, Family::Config},
    {"vandrel_remove_config_data", "Remove config data", Destructive, Family::Config},
    {"vandrel_delete_config", "Delete config", Destructive, Family::Config},
    {"vandrel_list_config_identities", "List config identities", ReadOnly, Family::Config},
    {"vandrel_add_config_identity", "Add config identity", Mutating, Family::Config},
    {"vandrel_remove_config_identity", "Remove config identity", Destructive, Family::Config},
    {"vandrel_get_config_ingresses", "Get config ingresses", ReadOnly, Family::Config},
    {"vandrel_set_config_ingresses", "Set config ingresses", Destructive, Family::Config},
    {"vandrel_remove_config_ingress", "Remove config ingress", Destructive, Family::Config},
    {"vandrel_get_config_scaling", "Get config scaling", ReadOnly, Family::Config},
    {"vandrel_list_backups", "List backups", ReadOnly, Family::Backup},
    {"vandrel_get_backup", "Get backup", ReadOnly, Family::Backup},
    {"vandrel_create_backup", "Create backup", Mutating, Family::Backup},
    {"vandrel_restore_backup", "Restore backup", Destructive, Family::Backup},
    {"vandrel_get_component_logs", "Get component logs", ReadOnly, Family::Log},
    {"vandrel_get_stage_logs", "Get stage logs", ReadOnly, Family::Log},
    {"vandrel_get_build_logs", "Get build logs", ReadOnly, Family::Log},
    {"vandrel_get_project_notifications", "Get project notifications", ReadOnly, Family::Notification},
    {"vandrel_validate_manifest", "Validate manifest", ReadOnly, Family::Validate},
    {"vandrel_push_build", "Push build", Mutating, Family::Deployment},
    {"vandrel_push_release", "Push release", Destructive, Family::Deployment},
    {"vandrel_restart_component", "Restart component", Destructive, Family::Deployment},
    {"vandrel_start_component", "Start component", Mutating, Family::Deployment},
    {"vandrel_stop_component", "Stop component", Destructive, Family::Deployment},
    {"vandrel_suspend_stage", "Suspend stage", Destructive, Family::Deployment},
    {"vandrel_resume_stage", "Resume stage", Mutating, Family::Deployment},
    {"vandrel_exec_session", "Exec session", Destructive, Family::Session},
    {"vandrel_create_exec_endpoint", "Create exec endpoint", Destructive, Family::Session},
    {"vandrel_create_port_forward_endpoint", "Create port-forward endpoint", Mutating, Family::Session},
    {"vandrel_copy_to_component", "Copy file to component", Destructive, Family::Session},
    {"vandrel_copy_from_component", "Copy file from component", ReadOnly, Family::Session},
    {"vandrel_read_file", "Read file from component", ReadOnly, Family::Session},
    {"vandrel_get_auto_build", "Get auto-build", ReadOnly, Family::Automation},
    {"vandrel_add_auto_build", "Add auto-build", Mutating, Family::Automation},
    {"vandrel_remove_auto_build", "Remove auto-build", Destructive, Family::Automation},
    {"vandrel_list_auto_releases", "List auto-releases", ReadOnly, Family::Automation},
    {"vandrel_set_auto_release", "Set auto-release", Mutating, Family::Automation},
    {"vandrel_remove_auto_release", "Remove auto-release", Destructive, Family::Automation},
};

}  // namespace

std::span<const CatalogueEntry> Catalogue() { return kCatalogue; }

const CatalogueEntry* FindCatalogueEntry(std::string_view name) {
  auto it = std::find_if(std::begin(kCatalogue), std::end(kCatalogue),
                         [&](const CatalogueEntry& entry) { return entry.name == name; });
  return it == std::end(kCatalogue) ? nullptr : &*it;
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

Message AnnotationsOf(const CatalogueEntry& entry) {
  if (entry.toolClass == ReadOnly) return readOnlyToolAnnotations(entry.title);
  return mutatingToolAnnotations(entry.title, entry.toolClass == Destructive);
}

}  // namespace mcp
