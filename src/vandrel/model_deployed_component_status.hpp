#pragma once

#include "vandrel/model_deployed_ingress.hpp"
#include "vandrel/model_deployed_instance.hpp"
#include "vandrel/model_deployed_scaling.hpp"
#include "vandrel/model_deployed_scheduling_status.hpp"
#include "vandrel/record.hpp"

namespace vandrel {

// The detailed state of one deployed component. Its "scheduled" is the long form with run
// times, not the DeployedScheduling of DeployedComponent.
#define VANDREL_DEPLOYED_COMPONENT_STATUS_FIELDS(REQ, OPT) \
  REQ(Name, "name", std::string)                           \
  REQ(Status, "status", std::string)                       \
  OPT(Ingresses, "ingresses", List<DeployedIngress>)       \
  OPT(Scaling, "scaling", DeployedScaling)                 \
  REQ(Instances, "instances", List<DeployedInstance>)      \
  OPT(Scheduled, "scheduled", DeployedSchedulingStatus)
VANDREL_RECORD(DeployedComponentStatus, VANDREL_DEPLOYED_COMPONENT_STATUS_FIELDS)

}  // namespace vandrel
