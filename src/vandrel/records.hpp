#pragma once
// Every record of the data model, for code that handles any of them (printers, tests). A new
// record adds its header here and its name to VANDREL_ALL_RECORDS.

#include "vandrel/model_access_key.hpp"
#include "vandrel/model_api_response.hpp"
#include "vandrel/model_api_response_message.hpp"
#include "vandrel/model_auth_provider.hpp"
#include "vandrel/model_backup.hpp"
#include "vandrel/model_backup_component.hpp"
#include "vandrel/model_backup_storage.hpp"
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
#include "vandrel/model_ingress_component.hpp"
#include "vandrel/model_ingress_component_configuration.hpp"
#include "vandrel/model_ingress_configuration.hpp"
#include "vandrel/model_log_entry.hpp"
#include "vandrel/model_log_result.hpp"
#include "vandrel/model_notification.hpp"
#include "vandrel/model_notifications.hpp"
#include "vandrel/model_port_forward_request.hpp"
#include "vandrel/model_port_forward_response.hpp"
#include "vandrel/model_user.hpp"

namespace vandrel {

#define VANDREL_ALL_RECORDS(X)     \
  X(AccessKey)                     \
  X(ApiResponse)                   \
  X(ApiResponseMessage)            \
  X(AuthProvider)                  \
  X(Backup)                        \
  X(BackupComponent)               \
  X(BackupStorage)                 \
  X(CreateBackupRequest)           \
  X(DeployedComponent)             \
  X(DeployedComponentStatus)       \
  X(DeployedIngress)               \
  X(DeployedInstance)              \
  X(DeployedScaling)               \
  X(DeployedScheduling)            \
  X(DeployedSchedulingStatus)      \
  X(ExecRequest)                   \
  X(ExecResponse)                  \
  X(IngressComponent)              \
  X(IngressComponentConfiguration) \
  X(IngressConfiguration)          \
  X(LogEntry)                      \
  X(LogResult)                     \
  X(Notification)                  \
  X(Notifications)                 \
  X(PortForwardRequest)            \
  X(PortForwardResponse)           \
  X(User)

// Calls f.template operator()<R>() for every record type R, as in
//   ForEachRecordType([]<class R>() { ... });
template <class F>
void ForEachRecordType(F&& f) {
#define VANDREL_CALL_FOR_RECORD(R) f.template operator()<R>();
  VANDREL_ALL_RECORDS(VANDREL_CALL_FOR_RECORD)
#undef VANDREL_CALL_FOR_RECORD
}

}  // namespace vandrel
