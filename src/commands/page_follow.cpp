/*
 * Turns the since flags into a start time, decides which entries of a repeated request are still
 * to be printed, and sorts follow answers into go on, try again or stop. PageAndFollow and Poll
 * drive it, asking Fresh before they Add an entry.
 */
#include "commands/page_follow.hpp"

#include "commands/list_view.hpp"
#include "utils/formats/time.hpp"
#include "vandrel/response_outcome.hpp"

namespace commands {

std::optional<vandrel::Timestamp> SinceValue(const std::string& since, const std::string& sinceTime,
                                             const vandrel::Timestamp& now) {
  vandrel::Timestamp value;
  if (!since.empty()) {
    // Zero marks unreadable text here but also means no flag was given, so it is tested only
    // inside each branch.
    value = utils::ParseHumanizedTime(since, now);
    if (value.IsZero()) {
      message::Error(R"(Could not parse provided time duration. Examples: "2m4s", "30d8h5m20s")");
      return std::nullopt;
    }
  }
  if (!sinceTime.empty()) {
    value = utils::ParseRFC3339Time(sinceTime);
    if (value.IsZero()) {
      message::Error(R"(Could not parse provided timestamp. Examples: "2022-03-29T14:35Z", "2022-03-29T16:35+02:00")");
      return std::nullopt;
    }
  }
  return value;
}

bool Shown::Fresh(const vandrel::Timestamp& time, const std::string& content, const vandrel::Timestamp& floor) const {
  if (EarlierThan(time, floor)) return false;
  // Within one unsorted answer newest_ can move past floor; an entry between the two is still new.
  if (EarlierThan(time, newest_) || EarlierThan(newest_, time)) return true;
  auto seen = atNewest_.find(content);
  return seen == atNewest_.end() || seen->second == answer_;
}

void Shown::Add(const vandrel::Timestamp& time, std::string content) {
  if (time.IsZero()) return;
  // Until held_ is set, the first timed entry replaces the start time even when it is older.
  if (!held_ || EarlierThan(newest_, time)) {
    newest_ = time;
    atNewest_.clear();
  }
  held_ = true;
  if (!EarlierThan(time, newest_)) atNewest_.emplace(std::move(content), answer_);
}

FollowRead ReadFollowAnswer(const std::optional<vandrel::HttpResponse>& response, const vandrel::Error& err) {
  static const std::string kFailure = "interrupted";
  vandrel::ResponseOutcome outcome = vandrel::ReadResponse(response, err);
  if (!outcome.messages.empty()) return {utils::ReportResponse(outcome, kFailure), false};
  // Kept aside before it is cleared, to be logged and to mark the read as lost.
  vandrel::Error lost = outcome.failure;
  outcome.failure = {};
  // Only the debug lines: the platform may be back at the next try.
  (void)utils::ReportResponse(outcome, kFailure);
  if (!lost) return {};
  message::Debug(kFailure + ":", lost);
  return {{}, true};
}

}  // namespace commands
