#include "commands/groups.hpp"

#include <array>

#include "commands/add/context_cmd.hpp"
#include "commands/create/context_cmd.hpp"
#include "commands/delete/context_cmd.hpp"
#include "commands/disable/context_cmd.hpp"
#include "commands/enable/context_cmd.hpp"
#include "commands/list/context_cmd.hpp"
#include "commands/logs/context_cmd.hpp"
#include "commands/mcp/context_cmd.hpp"
#include "commands/notifications/context_cmd.hpp"
#include "commands/push/context_cmd.hpp"
#include "commands/remove/context_cmd.hpp"
#include "commands/restart/context_cmd.hpp"
#include "commands/restore/context_cmd.hpp"
#include "commands/resume/context_cmd.hpp"
#include "commands/set/context_cmd.hpp"
#include "commands/start/context_cmd.hpp"
#include "commands/stop/context_cmd.hpp"
#include "commands/suspend/context_cmd.hpp"
#include "commands/update/context_cmd.hpp"
#include "commands/use/context_cmd.hpp"
#include "commands/validate/context_cmd.hpp"

namespace commands {

namespace {

struct Group {
  cli::Command& context;
  void (*init)();
};

const std::array<Group, 21>& groups() {
  static const std::array<Group, 21> table{{
      {add::Context, add::Init},
      {create::Context, create::Init},
      {deletecmd::Context, deletecmd::Init},
      {disable::Context, disable::Init},
      {enable::Context, enable::Init},
      {list::Context, list::Init},
      {logs::Context, logs::Init},
      {mcp::Context, mcp::Init},
      {notifications::Context, notifications::Init},
      {push::Context, push::Init},
      {removecmd::Context, removecmd::Init},
      {restart::Context, restart::Init},
      {restore::Context, restore::Init},
      {resume::Context, resume::Init},
      {set::Context, set::Init},
      {start::Context, start::Init},
      {stop::Context, stop::Init},
      {suspend::Context, suspend::Init},
      {update::Context, update::Init},
      {use::Context, use::Init},
      {validate::Context, validate::Init},
  }};
  return table;
}

}  // namespace

void InitGroups() {
  for (const Group& group : groups()) group.init();
}

void addSubcommands(cli::Command& root) {
  for (const Group& group : groups()) root.AddCommand(group.context);
}

}  // namespace commands
