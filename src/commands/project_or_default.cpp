/*
 * Resolves a positional project, reading the stored default only when the argument is empty;
 * all_of holds for an empty string, so empty and whitespace-only defaults end alike.
 */
#include "commands/project_or_default.hpp"

#include <algorithm>
#include <cctype>

#include "utils/settings/config_active.hpp"

namespace commands {

std::string ProjectOrDefault(const Env& env, const std::string& given) {
  if (!given.empty()) return given;
  std::string fallback = utils::GetActiveDefaultProject(env.store);
  bool blank = std::all_of(fallback.begin(), fallback.end(), [](unsigned char c) { return std::isspace(c) != 0; });
  return blank ? std::string() : fallback;
}

}  // namespace commands
