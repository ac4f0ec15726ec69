/*
 * Composes the archive wording; the deadline is formatted against the clock held in env.ctx, and
 * an absent deadline drops the "up to" part.
 */
#include "commands/delete/archived.hpp"
#include "utils/formats/clock.hpp"
#include "utils/formats/time.hpp"

namespace commands::del {

std::string Archived(const Env& env, const std::optional<vandrel::Timestamp>& deletionDue) {
  std::string text = "has been archived and can be restored";
  if (deletionDue) text += " up to " + utils::FormatTimeStamp(*deletionDue, utils::ClockOf(env.ctx)->Now());
  return text;
}

}  // namespace commands::del
