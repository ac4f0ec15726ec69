#pragma once
// Checks, before a command acts, that the resources its command line names exist on the
// platform: a project and, within it, a build, a stage and, within the stage, a stage
// configuration and a component; optionally that the project or stage is an archived one. The
// first failure comes back as an error whose text is ready for the user; nothing is printed
// except debug lines, and the process never ends here. Only the platform's 404, or a listing
// without the name, makes a resource missing; any other failed lookup is that lookup's failure.

#include <string>

#include "utils/check.hpp"
#include "base/error.hpp"
#include "vandrel/client.hpp"

namespace validation {

// A resource that the platform says is not there; the caller chooses how to report it.
class Missing : public utils::Err {
 public:
  using utils::Err::Err;
};

class Validator {
 public:
  // Asks the platform through `client`, which must outlive the validator.
  explicit Validator(const vandrel::APIClient& client) : client_(&client) {}

  // Each names an item to check; an empty name is not checked.
  Validator& Project(std::string project);
  Validator& Build(std::string build);
  Validator& Stage(std::string stage);
  // The configuration and the component are checked only with a stage.
  Validator& Config(std::string config);
  Validator& Component(std::string component);
  // The project, and the stage when set, must be among the archived ones.
  Validator& Archived();

  // Nothing is checked without a project. A missing resource comes back as a Missing error, a
  // failed lookup as "Failed to get <what>: <cause>".
  vandrel::Error Validate() const;

 private:
  vandrel::Error checkProject() const;
  vandrel::Error checkBuild() const;
  vandrel::Error checkStage() const;
  vandrel::Error checkConfig() const;
  vandrel::Error checkComponent() const;
  const vandrel::PipelineAPIService& pipeline() const { return client_->PipelineAPI; }

  const vandrel::APIClient* client_;
  std::string project_;
  std::string build_;
  std::string stage_;
  std::string config_;
  std::string component_;
  bool archived_ = false;
};

Validator NewValidator(const vandrel::APIClient& client);

}  // namespace validation
