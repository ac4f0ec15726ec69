/*
 * Checks the names a handler was given, stopping at the first error: a missing project, then the
 * project's own name, then the others in the order they were passed.
 */
#include "commands/target_check.hpp"

#include "commands/resource.hpp"
#include "utils/check.hpp"

namespace commands {

vandrel::Error CheckTarget(const Env& env, const std::string& project,
                           std::initializer_list<operations::PathName> others) {
  if (vandrel::Error err = utils::CheckMissingProject(project, env.help)) return err;
  if (vandrel::Error err = CheckPathNames({{"--project", project}})) return err;
  for (const auto& name : others) {
    if (vandrel::Error err = CheckPathNames({name})) return err;
  }
  return {};
}

}  // namespace commands
