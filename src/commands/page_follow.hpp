#pragma once
// The one paging and follow loop of the logs commands and of notifications. It pages through the
// entries after a since value, 100 at a time, while the platform's total says there are more;
// after 10,000 entries it starts again from the newest one shown, so that offsets stay small.
// With follow on it then asks for newer entries for ever: 1 s after paging, 100 ms after an
// answer that brought entries, 3 s after one that did not (or that never came). It never ends by
// itself: the interrupt listener ends the process.
//
// Time is slept on the context's clock (utils::ClockOf), so tests follow in no time; a sleep
// that fails (the context ended) ends the loop with its error.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/context.hpp"
#include "commands/handler.hpp"
#include "message/printers.hpp"
#include "utils/formats/clock.hpp"
#include "utils/raw_printer.hpp"
#include "utils/response.hpp"
#include "utils/signals.hpp"
#include "vandrel/api_request.hpp"
#include "vandrel/record.hpp"
#include "vandrel/timestamp.hpp"

namespace commands {

inline constexpr std::int32_t kEntriesPerPage = 100;
// Entries shown before paging starts again from the newest of them.
inline constexpr int kReanchorAfter = 10000;
inline constexpr std::chrono::milliseconds kFirstFollowPause{1000};
inline constexpr std::chrono::milliseconds kIdleFollowPause{3000};
inline constexpr std::chrono::milliseconds kBusyFollowPause{100};

// The since value of --since (a span back from `now`) or --since-time (an RFC 3339 time); the zero
// time when neither is given. Text that does not read gets its error line and no value: the run
// ends there, with status 0.
std::optional<vandrel::Timestamp> SinceValue(const std::string& since, const std::string& sinceTime,
                                             const vandrel::Timestamp& now);

// The time of the newest entry shown. It is the start time until an entry brings a time; from
// then on it only moves forward, so an entry without a time, or an older one, never sends the
// next request back into the history.
class Anchor {
 public:
  explicit Anchor(vandrel::Timestamp start) : time_(start) {}
  void See(const vandrel::Timestamp& time);
  // From here on the start time counts as seen: nothing older moves the anchor.
  void Hold() { held_ = true; }
  const vandrel::Timestamp& Time() const { return time_; }
  // One millisecond after the anchor, in its own offset, nanoseconds kept.
  vandrel::Timestamp Next() const;
  void Step() { time_ = Next(); }

 private:
  vandrel::Timestamp time_;
  bool held_ = false;
};

// What a follow request came to. The platform's messages end the run, reported with the failure
// text "interrupted"; a request that failed without them (no answer, an empty or foreign body)
// only gets its debug lines, and the loop tries again at its idle pace.
struct FollowRead {
  vandrel::Error err;
  bool lost = false;
};
FollowRead ReadFollowAnswer(const std::optional<vandrel::HttpResponse>& response, const vandrel::Error& err);

template <class Answer>
struct Feed {
  using Entry = typename std::remove_cvref_t<decltype(std::declval<Answer>().GetEntries())>::value_type;

  // One request for the entries after `since`, 100 of them, from offset `from`; `from` is unset
  // while following, when the platform's own default (0) applies.
  std::function<vandrel::ApiResult<std::optional<Answer>>(const vandrel::Timestamp& since,
                                                          std::optional<std::int32_t> from)>
      fetch;
  // The entry's time; the zero time when it has none.
  std::function<vandrel::Timestamp(const Entry&)> time;
  std::function<void(const Entry&)> print;
  // While paging, before a page is printed: may reorder its entries, and shows the page itself
  // when it reports printed (raw output), which then moves neither the anchor nor the count.
  std::function<utils::RawOutput(vandrel::List<Entry>& entries)> showPage;
  std::string failure;       // "Failed to get logs"
  std::string emptyWarning;  // "Could not find any logs"
};

struct FeedStart {
  vandrel::Timestamp since;  // the zero time: from the oldest entry
  vandrel::Timestamp now;    // the anchor until an entry brings a time
  bool follow = false;
};

template <class Answer>
vandrel::Error PageAndFollow(const vandrel::Context& ctx, const Feed<Answer>& feed, const FeedStart& start) {
  using Entries = vandrel::List<typename Feed<Answer>::Entry>;
  Anchor anchor(start.now);
  vandrel::Timestamp since = start.since;
  std::int32_t from = 0;
  std::int32_t maxFrom = 1;
  int printed = 0;
  bool found = false;
  while (from < maxFrom) {
    auto [page, response, err] = feed.fetch(since, from);
    if (vandrel::Error failed = utils::PrintResponse(response, err, feed.failure)) return failed;
    std::int32_t total = page ? page->GetTotal() : 0;
    if (total != 0 || start.follow) {
      Entries entries = page ? page->GetEntries() : Entries{};
      utils::RawOutput shown = feed.showPage ? feed.showPage(entries) : utils::RawOutput{};
      if (shown.err) return shown.err;
      if (!shown.printed) {
        for (const auto& entry : entries) {
          feed.print(entry);
          anchor.See(feed.time(entry));
          ++printed;
        }
      }
      from += kEntriesPerPage;
    } else if (!found) {
      // Once a page has brought entries, an empty one after a restart only means nothing newer.
      message::Warning(feed.emptyWarning);
    }
    found = found || total != 0;
    maxFrom = std::max<std::int32_t>(0, total);
    if (printed >= kReanchorAfter) {
      from = 0;
      maxFrom = 1;
      since = anchor.Next();
      printed = 0;
    }
  }
  if (!start.follow) return {};

  anchor.Hold();
  std::shared_ptr<const utils::Clock> clock = utils::ClockOf(ctx);
  std::chrono::nanoseconds pause = kFirstFollowPause;
  for (;;) {
    anchor.Step();
    if (vandrel::Error err = clock->Sleep(ctx, pause)) return err;
    auto [page, response, err] = feed.fetch(anchor.Time(), std::nullopt);
    pause = kIdleFollowPause;
    FollowRead read = ReadFollowAnswer(response, err);
    if (read.err) return read.err;
    if (read.lost || !page || page->GetTotal() <= 0) continue;
    for (const auto& entry : page->GetEntries()) {
      feed.print(entry);
      anchor.See(feed.time(entry));
    }
    pause = kBusyFollowPause;
  }
}

// A page request `page` (its since and size set) sent from offset `from`, or from the platform's
// default offset when `from` is unset.
template <class Request>
auto ExecutePage(const Request& page, std::optional<std::int32_t> from) {
  return from ? page.From(*from).Execute() : page.Execute();
}

struct SinceFlags {
  const std::string& since;
  const std::string& sinceTime;
  bool follow;
};

// A handler's steps after its target check: the since value of the flags, the interrupt
// listener (an interrupt prints an empty line and the error line "aborted" and ends the run with
// status 1, also while a request or a pause is under way), then the loop.
template <class Answer>
vandrel::Error RunFeed(Env& env, const Feed<Answer>& feed, const SinceFlags& flags) {
  std::optional<vandrel::Timestamp> since = SinceValue(flags.since, flags.sinceTime, env.clock->Now());
  if (!since) return {};
  vandrel::Timestamp now = env.clock->Now();
  utils::InterruptListener("aborted");
  return PageAndFollow(vandrel::Context(), feed, {*since, now, flags.follow});
}

}  // namespace commands
