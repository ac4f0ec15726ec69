// The codecs of the records of what runs on a stage: components, ingresses, instances, their
// logs, exec and port forwarding, backups.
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
#include "vandrel/model_log_entry.hpp"
#include "vandrel/model_log_result.hpp"
#include "vandrel/model_port_forward_request.hpp"
#include "vandrel/model_port_forward_response.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

// These 17 names follow the alphabetical order of VANDREL_ALL_RECORDS, so the two lists can be
// compared by eye. Each record has its line in just one of the four group files: 11 for builds, 17
// here, 21 for manifests and 18 for projects make the 67 entries of the list. Including a record's
// header above does not give it a codec, so a new record of this group needs both the include and
// a line here.
VANDREL_RECORD_CODEC(Backup)
VANDREL_RECORD_CODEC(BackupComponent)
VANDREL_RECORD_CODEC(BackupStorage)
VANDREL_RECORD_CODEC(CreateBackupRequest)
VANDREL_RECORD_CODEC(DeployedComponent)
VANDREL_RECORD_CODEC(DeployedComponentStatus)
VANDREL_RECORD_CODEC(DeployedIngress)
VANDREL_RECORD_CODEC(DeployedInstance)
VANDREL_RECORD_CODEC(DeployedScaling)
VANDREL_RECORD_CODEC(DeployedScheduling)
VANDREL_RECORD_CODEC(DeployedSchedulingStatus)
VANDREL_RECORD_CODEC(ExecRequest)
VANDREL_RECORD_CODEC(ExecResponse)
VANDREL_RECORD_CODEC(LogEntry)
VANDREL_RECORD_CODEC(LogResult)
VANDREL_RECORD_CODEC(PortForwardRequest)
VANDREL_RECORD_CODEC(PortForwardResponse)

}  // namespace vandrel
