// The codecs of the records of what a stage is configured with: the manifest, the stage
// configuration, ingresses and workload identities.
#include "vandrel/model_aws_identity_configuration.hpp"
#include "vandrel/model_azure_identity_configuration.hpp"
#include "vandrel/model_configuration_data.hpp"
#include "vandrel/model_gcp_identity_configuration.hpp"
#include "vandrel/model_ingress_component.hpp"
#include "vandrel/model_ingress_component_configuration.hpp"
#include "vandrel/model_ingress_configuration.hpp"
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
#include "vandrel/model_project_manifest.hpp"
#include "vandrel/model_scaling_configuration.hpp"
#include "vandrel/model_stage_configuration.hpp"
#include "vandrel/model_workload_identity_configuration.hpp"

#include <string>
#include <utility>

#include "vandrel/json_codec.hpp"

namespace vandrel {

// Several of these 21 names look alike but are separate record types, each with a line of its own:
// IngressConfiguration and ManifestIngressConfiguration, or ScalingConfiguration and
// ManifestScaling, while DeployedScaling belongs to records_deployment.cpp. A change to the fields
// of one does not carry over to its near namesake, so check which of them the code at hand really
// uses before changing it.
VANDREL_RECORD_CODEC(AwsIdentityConfiguration)
VANDREL_RECORD_CODEC(AzureIdentityConfiguration)
VANDREL_RECORD_CODEC(ConfigurationData)
VANDREL_RECORD_CODEC(GcpIdentityConfiguration)
VANDREL_RECORD_CODEC(IngressComponent)
VANDREL_RECORD_CODEC(IngressComponentConfiguration)
VANDREL_RECORD_CODEC(IngressConfiguration)
VANDREL_RECORD_CODEC(ManifestBuildArgument)
VANDREL_RECORD_CODEC(ManifestComponent)
VANDREL_RECORD_CODEC(ManifestContainerImageRef)
VANDREL_RECORD_CODEC(ManifestEnvironmentEntry)
VANDREL_RECORD_CODEC(ManifestFileEntry)
VANDREL_RECORD_CODEC(ManifestIngressConfiguration)
VANDREL_RECORD_CODEC(ManifestResources)
VANDREL_RECORD_CODEC(ManifestScaling)
VANDREL_RECORD_CODEC(ManifestStorageEntry)
VANDREL_RECORD_CODEC(ManifestValidationRequest)
VANDREL_RECORD_CODEC(ProjectManifest)
VANDREL_RECORD_CODEC(ScalingConfiguration)
VANDREL_RECORD_CODEC(StageConfiguration)
VANDREL_RECORD_CODEC(WorkloadIdentityConfiguration)

WorkloadIdentityConfiguration NewWorkloadIdentityConfiguration(std::string identity) {
  WorkloadIdentityConfiguration configuration;
  // The identity is taken by value and moved on, so a caller passing a temporary pays for no copy
  // at this parameter; it must not be read after this line. It is not checked here, so an empty
  // identity is passed on as it is. Everything else stays as default construction left it.
  configuration.SetIdentity(std::move(identity));
  return configuration;
}

}  // namespace vandrel
