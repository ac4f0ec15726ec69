#pragma once
// Per-test data the fake platform serves: projects, a project's stages and members, a stage's
// components and their status, outposts, users and the signed-in user. Names are escaped as one path segment each, as the client sends them.

#include <string>

#include <nlohmann/json.hpp>

#include "fake_platform.hpp"

namespace support {

class PlatformData {
 public:
  explicit PlatformData(FakePlatform& fake) : fake_(fake) {}

  // GET /v1/pipeline/projects answers `projects` (a JSON list), whatever the query.
  void Projects(const nlohmann::json& projects);
  // GET /v1/pipeline/projects/<project> answers `project`.
  void Project(const std::string& project, const nlohmann::json& record);
  // GET .../members answers `members`.
  void Members(const std::string& project, const nlohmann::json& members);
  // GET /v1/pipeline/projects/<project>/stages answers `stages` (a JSON list), whatever the query.
  void Stages(const std::string& project, const nlohmann::json& stages);
  // GET .../stages/<stage> answers `stage`.
  void Stage(const std::string& project, const std::string& stage, const nlohmann::json& record);
  // GET .../stages/<stage>/components answers `components`.
  void Components(const std::string& project, const std::string& stage, const nlohmann::json& components);
  // GET .../components/<component>/status answers `status`.
  void ComponentStatus(const std::string& project, const std::string& stage, const std::string& component,
                       const nlohmann::json& status);
  // GET /v1/pipeline/outposts/<outpost> answers `outpost`.
  void Outpost(const std::string& outpost, const nlohmann::json& record);
  // GET /v1/users/<uid> answers `user`.
  void User(const std::string& uid, const nlohmann::json& user);
  // GET /v1/users/_ answers `user`.
  void CurrentUser(const nlohmann::json& user);

  static std::string ProjectPath(const std::string& project);
  static std::string StagesPath(const std::string& project);
  static std::string ComponentsPath(const std::string& project, const std::string& stage);

 private:
  FakePlatform& fake_;
};

// The platform's error answer: its result envelope with one error message.
Answer ErrorEnvelope(int status, const std::string& message);

// `count` stages "stage-00000", "stage-00001", ... with types and statuses that vary.
nlohmann::json GeneratedStages(int count);

}  // namespace support
