#pragma once
// The components deployed on a stage: their reads and their lifecycle.

#include <string>

#include "operations/result.hpp"
#include "vandrel/client.hpp"
#include "vandrel/records.hpp"

namespace operations {

struct ListComponentsOptions {
  std::string Project;
  std::string Stage;
};

struct ComponentOptions {
  std::string Project;
  std::string Stage;
  std::string Component;
};

struct ComponentActionOptions {
  std::string Project;
  std::string Stage;
  std::string Component;
  bool Now = false;  // StartComponent only: start at once
};

struct StageActionOptions {
  std::string Project;
  std::string Stage;
};

Result<vandrel::List<vandrel::DeployedComponent>> ListComponents(const Ctx& ctx, const Client& client,
                                                                 ListComponentsOptions o);
Result<vandrel::DeployedComponent> GetComponent(const Ctx& ctx, const Client& client, ComponentOptions o);
Result<vandrel::DeployedComponentStatus> GetComponentStatus(const Ctx& ctx, const Client& client, ComponentOptions o);

// One POST each, without a body; the platform's answer comes back as it is.
Result<vandrel::ApiResponse> RestartComponent(const Ctx& ctx, const Client& client, ComponentActionOptions o);
Result<vandrel::ApiResponse> StartComponent(const Ctx& ctx, const Client& client, ComponentActionOptions o);
// Always a graceful stop: `kill` is sent as false.
Result<vandrel::ApiResponse> StopComponent(const Ctx& ctx, const Client& client, ComponentActionOptions o);
Result<vandrel::ApiResponse> SuspendStage(const Ctx& ctx, const Client& client, StageActionOptions o);
Result<vandrel::ApiResponse> ResumeStage(const Ctx& ctx, const Client& client, StageActionOptions o);

}  // namespace operations
