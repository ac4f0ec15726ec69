/*
 * Brings the record types of the data model in with one include and lists their names once, in
 * VANDREL_ALL_RECORDS, so that code can be written per record without naming them again. The macro
 * serves the preprocessor, where a name has to become text or part of a declaration;
 * ForEachRecordType expands the same list into calls of one generic callable, where the type alone
 * is enough. Both go through the records in list order, and both see only the list: a record whose
 * header is included but whose name is missing there still compiles and is silently skipped.
 */
#pragma once
// Every record of the data model, for code that handles any of them (printers, tests). A new
// record adds its header here, its name to VANDREL_ALL_RECORDS and its codec to the
// records_<group>.cpp of its group.

#include "vandrel/model_access_key.hpp"
#include "vandrel/model_api_response.hpp"
#include "vandrel/model_api_response_message.hpp"
#include "vandrel/model_auth_provider.hpp"
#include "vandrel/model_aws_identity_configuration.hpp"
#include "vandrel/model_azure_identity_configuration.hpp"
#include "vandrel/model_backup.hpp"
#include "vandrel/model_backup_component.hpp"
#include "vandrel/model_backup_storage.hpp"
#include "vandrel/model_build.hpp"
#include "vandrel/model_build_push.hpp"
#include "vandrel/model_build_web_hook_response.hpp"
#include "vandrel/model_configuration_data.hpp"
#include "vandrel/model_continuous_delivery_configuration.hpp"
#include "vandrel/model_create_backup_request.hpp"
#include "vandrel/model_deployed_component.hpp"
#include "vandrel/model_deployed_component_status.hpp"
#include "vandrel/model_deployed_ingress.hpp"
#include "vandrel/model_deployed_instance.hpp"
#include "vandrel/model_deployed_scaling.hpp"
#include "vandrel/model_deployed_scheduling.hpp"
#include "vandrel/model_deployed_scheduling_status.hpp"
#include "vandrel/model_exec_request.hpp"
#include "vandrel/model_exec_response.hpp"
#include "vandrel/model_gcp_identity_configuration.hpp"
#include "vandrel/model_git_commit_log.hpp"
#include "vandrel/model_ingress_component.hpp"
#include "vandrel/model_ingress_component_configuration.hpp"
#include "vandrel/model_ingress_configuration.hpp"
#include "vandrel/model_log_entry.hpp"
#include "vandrel/model_log_result.hpp"
#include "vandrel/model_manifest_build_argument.hpp"
#include "vandrel/model_manifest_component.hpp"
#include "vandrel/model_manifest_container_image_ref.hpp"
#include "vandrel/model_manifest_environment_entry.hpp"
#include "vandrel/model_manifest_file_entry.hpp"
#include "vandrel/model_manifest_ingress_configuration.hpp"
#include "vandrel/model_manifest_resources.hpp"
#include "vandrel/model_manifest_scaling.hpp"
#include "vandrel/model_manifest_storage_entry.hpp"
#include "vandrel/model_manifest_validation_request.hpp"
#include "vandrel/model_notification.hpp"
#include "vandrel/model_notifications.hpp"
#include "vandrel/model_outpost_response.hpp"
#include "vandrel/model_platform.hpp"
#include "vandrel/model_port_forward_request.hpp"
#include "vandrel/model_port_forward_response.hpp"
#include "vandrel/model_project.hpp"
#include "vandrel/model_project_manifest.hpp"
#include "vandrel/model_project_member.hpp"
#include "vandrel/model_project_new.hpp"
#include "vandrel/model_project_pat_request.hpp"
#include "vandrel/model_project_pat_response.hpp"
#include "vandrel/model_project_ssh_key_response.hpp"
#include "vandrel/model_release.hpp"
#include "vandrel/model_release_push.hpp"
#include "vandrel/model_roles_request.hpp"
#include "vandrel/model_scaling_configuration.hpp"
#include "vandrel/model_stage.hpp"
#include "vandrel/model_stage_configuration.hpp"
#include "vandrel/model_stage_new.hpp"
#include "vandrel/model_user.hpp"
#include "vandrel/model_vulnerability.hpp"
#include "vandrel/model_vulnerability_report.hpp"
#include "vandrel/model_vulnerability_summary.hpp"
#include "vandrel/model_vulnerability_summary_per_component_inner.hpp"
#include "vandrel/model_workload_identity_configuration.hpp"

namespace vandrel {

// X is the name of a function-like macro of one argument. Its expansions follow one another with
// nothing between them, so X has to supply its own semicolon, comma or operator. With X(R) defined
// as +1, 0 VANDREL_ALL_RECORDS(X) adds up to 67, the number of entries. The names are unqualified,
// so outside namespace vandrel X has to qualify them, as in vandrel::R. The last entry has no
// backslash: a name appended after it needs one put on the entry before. A line comment inside the
// list would swallow the entries that follow it.
#define VANDREL_ALL_RECORDS(X)             \
  X(AccessKey)                             \
  X(ApiResponse)                           \
  X(ApiResponseMessage)                    \
  X(AuthProvider)                          \
  X(AwsIdentityConfiguration)              \
  X(AzureIdentityConfiguration)            \
  X(Backup)                                \
  X(BackupComponent)                       \
  X(BackupStorage)                         \
  X(Build)                                 \
  X(BuildPush)                             \
  X(BuildWebHookResponse)                  \
  X(ConfigurationData)                     \
  X(ContinuousDeliveryConfiguration)       \
  X(CreateBackupRequest)                   \
  X(DeployedComponent)                     \
  X(DeployedComponentStatus)               \
  X(DeployedIngress)                       \
  X(DeployedInstance)                      \
  X(DeployedScaling)                       \
  X(DeployedScheduling)                    \
  X(DeployedSchedulingStatus)              \
  X(ExecRequest)                           \
  X(ExecResponse)                          \
  X(GcpIdentityConfiguration)              \
  X(GitCommitLog)                          \
  X(IngressComponent)                      \
  X(IngressComponentConfiguration)         \
  X(IngressConfiguration)                  \
  X(LogEntry)                              \
  X(LogResult)                             \
  X(ManifestBuildArgument)                 \
  X(ManifestComponent)                     \
  X(ManifestContainerImageRef)             \
  X(ManifestEnvironmentEntry)              \
  X(ManifestFileEntry)                     \
  X(ManifestIngressConfiguration)          \
  X(ManifestResources)                     \
  X(ManifestScaling)                       \
  X(ManifestStorageEntry)                  \
  X(ManifestValidationRequest)             \
  X(Notification)                          \
  X(Notifications)                         \
  X(OutpostResponse)                       \
  X(Platform)                              \
  X(PortForwardRequest)                    \
  X(PortForwardResponse)                   \
  X(Project)                               \
  X(ProjectManifest)                       \
  X(ProjectMember)                         \
  X(ProjectNew)                            \
  X(ProjectPatRequest)                     \
  X(ProjectPatResponse)                    \
  X(ProjectSshKeyResponse)                 \
  X(Release)                               \
  X(ReleasePush)                           \
  X(RolesRequest)                          \
  X(ScalingConfiguration)                  \
  X(Stage)                                 \
  X(StageConfiguration)                    \
  X(StageNew)                              \
  X(User)                                  \
  X(Vulnerability)                         \
  X(VulnerabilityReport)                   \
  X(VulnerabilitySummary)                  \
  X(VulnerabilitySummaryPerComponentInner) \
  X(WorkloadIdentityConfiguration)

// Calls f.template operator()<R>() for every record type R, as in
//   ForEachRecordType([]<class R>() { ... });
template <class F>
void ForEachRecordType(F&& f) {
// The type of f is a template parameter, so the template keyword is needed: without it the < after
// operator() would be read as less-than. The record type is spelled out this way because the call
// passes no argument it could be deduced from, and f<R>() does not work on a lambda. The semicolon
// belongs to this macro since the list puts nothing between its entries.
#define VANDREL_CALL_FOR_RECORD(R) f.template operator()<R>();
  // Expands to 67 separate statements, from AccessKey to WorkloadIdentityConfiguration. The call
  // operator of f is instantiated for each record type and so has to compile for all of them. f is
  // called as an lvalue and not forwarded, as one object serves all the calls: a lambda that does
  // ++n on a captured reference leaves n raised by 67. Return values are dropped, so f cannot end
  // the walk early except by throwing.
  VANDREL_ALL_RECORDS(VANDREL_CALL_FOR_RECORD)
#undef VANDREL_CALL_FOR_RECORD
}

}  // namespace vandrel
