#pragma once
// Per-test data the fake platform serves: a project's stages, a stage's components and their
// status, users. Names are escaped as one path segment each, as the client sends them.

#include <string>

#include <nlohmann/json.hpp>

#include "fake_platform.hpp"

namespace support {

class PlatformData {
 public:
  explicit PlatformData(FakePlatform& fake) : fake_(fake) {}

  // GET /v1/pipeline/projects/<project>/stages answers `stages` (a JSON list), whatever the query.
  void Stages(const std::string& project, const nlohmann::json& stages);
  // GET .../stages/<stage>/components answers `components`.
  void Components(const std::string& project, const std::string& stage, const nlohmann::json& components);
  // GET .../components/<component>/status answers `status`.
  void ComponentStatus(const std::string& project, const std::string& stage, const std::string& component,
                       const nlohmann::json& status);
  // GET /v1/users/<uid> answers `user`.
  void User(const std::string& uid, const nlohmann::json& user);

  static std::string StagesPath(const std::string& project);
  static std::string ComponentsPath(const std::string& project, const std::string& stage);

 private:
  FakePlatform& fake_;
};

// `count` stages "stage-00000", "stage-00001", ... with types and statuses that vary.
nlohmann::json GeneratedStages(int count);

}  // namespace support
