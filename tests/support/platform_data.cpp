/*
 * Turns JSON records into scripted answers for the platform's GET paths, so that a test names a
 * project, stage or user instead of writing URLs. Each setter builds its path, wraps the value
 * with JsonAnswer() as a 200 answer and hands both to fake_. The path builders extend one another,
 * from project to stages to components, which keeps related records under one prefix. Two free
 * functions supply an error body and a stage list of any length.
 */
#include "platform_data.hpp"

#include <cstdio>

#include "vandrel/path_escape.hpp"

namespace support {

namespace {

Answer JsonAnswer(const nlohmann::json& value) { return Answer::Json(200, value.dump()); }

}  // namespace

std::string PlatformData::ProjectPath(const std::string& project) {
  // Escaped here once; the longer paths append to this result and escape just the part they add.
  return "/v1/pipeline/projects/" + vandrel::PathEscape(project);
}

std::string PlatformData::StagesPath(const std::string& project) { return ProjectPath(project) + "/stages"; }

void PlatformData::Projects(const nlohmann::json& projects) {
  fake_.Script("GET", "/v1/pipeline/projects", JsonAnswer(projects));
}

void PlatformData::Project(const std::string& project, const nlohmann::json& record) {
  fake_.Script("GET", ProjectPath(project), JsonAnswer(record));
}

void PlatformData::Members(const std::string& project, const nlohmann::json& members) {
  fake_.Script("GET", ProjectPath(project) + "/members", JsonAnswer(members));
}

void PlatformData::Stage(const std::string& project, const std::string& stage, const nlohmann::json& record) {
  fake_.Script("GET", StagesPath(project) + "/" + vandrel::PathEscape(stage), JsonAnswer(record));
}

void PlatformData::Outpost(const std::string& outpost, const nlohmann::json& record) {
  fake_.Script("GET", "/v1/pipeline/outposts/" + vandrel::PathEscape(outpost), JsonAnswer(record));
}

// The literal "_" stands where User() puts a uid, so the two are scripted apart.
void PlatformData::CurrentUser(const nlohmann::json& user) { fake_.Script("GET", "/v1/users/_", JsonAnswer(user)); }

std::string PlatformData::ComponentsPath(const std::string& project, const std::string& stage) {
  return StagesPath(project) + "/" + vandrel::PathEscape(stage) + "/components";
}

void PlatformData::Stages(const std::string& project, const nlohmann::json& stages) {
  fake_.Script("GET", StagesPath(project), JsonAnswer(stages));
}

void PlatformData::Components(const std::string& project, const std::string& stage,
                              const nlohmann::json& components) {
  fake_.Script("GET", ComponentsPath(project, stage), JsonAnswer(components));
}

void PlatformData::ComponentStatus(const std::string& project, const std::string& stage,
                                   const std::string& component, const nlohmann::json& status) {
  // Project "p", stage "s" and component "c" give
  // /v1/pipeline/projects/p/stages/s/components/c/status.
  fake_.Script("GET", ComponentsPath(project, stage) + "/" + vandrel::PathEscape(component) + "/status",
               JsonAnswer(status));
}

void PlatformData::User(const std::string& uid, const nlohmann::json& user) {
  fake_.Script("GET", "/v1/users/" + vandrel::PathEscape(uid), JsonAnswer(user));
}

Answer ErrorEnvelope(int status, const std::string& message) {
  // The innermost pairs become one object and array() keeps the list around it:
  // {"messages":[{"type":"error","message":"..."}]}.
  nlohmann::json envelope = {{"messages", nlohmann::json::array({{{"type", "error"}, {"message", message}}})}};
  return Answer::Json(status, envelope.dump());
}

// The records depend on the index alone, so equal counts give equal lists, and a count of 0 gives
// an empty array rather than null.
nlohmann::json GeneratedStages(int count) {
  static const char* const kTypes[] = {"dev", "qa", "prod"};
  static const char* const kStatuses[] = {"running", "suspended", "pending", "archived", "failed"};
  nlohmann::json stages = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    char name[32];
    // Zero-padded to five digits, so up to 100000 stages sort by name in the order they are made.
    std::snprintf(name, sizeof name, "stage-%05d", i);
    // Type and status cycle with periods 3 and 5, so 15 stages cover every pair. Index 7 gives
    // "stage-00007", "qa" (7 % 3 = 1) and "pending" (7 % 5 = 2), with an outpost_uri but no
    // display_name.
    nlohmann::json stage = {{"name", name}, {"type", kTypes[i % 3]}, {"status", kStatuses[i % 5]}};
    // The optional fields are left out, not set to null, on the other stages; index 0 has both, as
    // does every 28th after it.
    if (i % 4 == 0) stage["display_name"] = std::string("Stage ") + std::to_string(i);
    if (i % 7 == 0) stage["outpost_uri"] = "https://outpost.example.invalid/" + std::to_string(i);
    stages.push_back(stage);
  }
  return stages;
}

}  // namespace support
