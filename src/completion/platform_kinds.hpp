#pragma once
// The completion kinds answered by one REST lookup each, on the process's API session with
// whatever token is stored (completion runs no login).

#include <string>
#include <vector>

namespace completion {

std::vector<std::string> Projects(bool archived);
std::vector<std::string> Stages(const std::string& project, bool archived);
std::vector<std::string> Configs(const std::string& project, const std::string& stage);
std::vector<std::string> StageComponents(const std::string& project, const std::string& stage);
std::vector<std::string> BuildComponents(const std::string& project, const std::string& build);
std::vector<std::string> Builds(const std::string& project);
std::vector<std::string> Backups(const std::string& project, const std::string& stage);

// "<uid>\t<name>" of every member whose user resolves; the user reads lie outside the deadline.
std::vector<std::string> Members(const std::string& project);

}  // namespace completion
