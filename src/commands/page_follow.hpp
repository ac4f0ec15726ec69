#pragma once
// The one paging and follow loop of the logs commands and of notifications. It pages through the
// entries after a since value, 100 at a time, while the platform's total says there are more;
// after 10,000 entries it starts again from the newest time shown, so that offsets stay small.
// With follow on it then polls for ever from the newest time shown: 1 s after paging, 100 ms after
// a poll that printed entries, 3 s after one that did not (or whose answer never came). A poll
// pages on while an answer holds a full page or its total says more remain. It never ends by
// itself: the interrupt listener ends the process.
//
// Each request after the first round asks again from the newest time shown, not just after it:
// entries that share that time may still arrive, and a platform may round `since` down. Of what
// comes back, entries older than that time are skipped, and so are those at that time already
// printed (Shown). An entry added later with an older time than one shown is out of reach.
//
// Time is slept on the context's clock (utils::ClockOf), so tests follow in no time; a sleep
// that fails (the context ended) ends the loop with its error.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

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

// What a feed has shown: the newest time of its entries and the entries printed at that time
// alone, by their whole content, so that asking again from that time prints none of them twice and
// memory holds one time's entries. The newest time is the start time until an entry brings a
// time; from then on it only moves forward, so an entry without a time, or an older one, never
// sends the next request back into the history.
class Shown {
 public:
  explicit Shown(vandrel::Timestamp start) : newest_(start) {}

  // Starts one answer. Its entries are compared with those of earlier answers only: two equal
  // entries of one answer are two lines.
  void Answer() { ++answer_; }
  // Whether an entry is still to be printed, of an answer to a request from `floor`.
  bool Fresh(const vandrel::Timestamp& time, const std::string& content, const vandrel::Timestamp& floor) const;
  void Add(const vandrel::Timestamp& time, std::string content);
  // From here on the start time counts as shown: nothing older moves the newest time.
  void Hold() { held_ = true; }
  const vandrel::Timestamp& Newest() const { return newest_; }
  // How many entries are remembered: those at the newest time.
  std::size_t Remembered() const { return atNewest_.size(); }

 private:
  vandrel::Timestamp newest_;
  // Each entry at the newest time, with the answer that first brought it.
  std::unordered_map<std::string, std::uint64_t> atNewest_;
  std::uint64_t answer_ = 0;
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

  // One request for the entries from `since` on, 100 of them, from offset `from`; `from` is unset
  // for the first page of a poll, when the platform's own default (0) applies.
  std::function<vandrel::ApiResult<std::optional<Answer>>(const vandrel::Timestamp& since,
                                                          std::optional<std::int32_t> from)>
      fetch;
  // The entry's time; the zero time when it has none.
  std::function<vandrel::Timestamp(const Entry&)> time;
  std::function<void(const Entry&)> print;
  // While paging, before a page is printed: may reorder its entries, and shows the page itself
  // when it reports printed (raw output), which then changes neither what counts as shown nor
  // the count.
  std::function<utils::RawOutput(vandrel::List<Entry>& entries)> showPage;
  std::string failure;       // "Failed to get logs"
  std::string emptyWarning;  // "Could not find any logs"
};

struct FeedStart {
  vandrel::Timestamp since;  // the zero time: from the oldest entry
  vandrel::Timestamp now;    // the newest time shown until an entry brings a time
  bool follow = false;
};

// Prints what one answer brings that is still to be shown; how many entries it printed. `again`:
// the request asked again from the newest time shown, so the answer may hold entries shown before.
template <class Answer>
int ShowAnswer(const Feed<Answer>& feed, const vandrel::List<typename Feed<Answer>::Entry>& entries, Shown& shown,
               bool again) {
  shown.Answer();
  const vandrel::Timestamp floor = shown.Newest();
  int printed = 0;
  for (const auto& entry : entries) {
    vandrel::Timestamp time = feed.time(entry);
    std::string content = entry.MarshalJSON().value;
    if (again && !shown.Fresh(time, content, floor)) continue;
    feed.print(entry);
    shown.Add(time, std::move(content));
    ++printed;
  }
  return printed;
}

// One poll: the pages of the entries from the newest time shown, each after the first from its
// offset; how many entries it printed. An error only when the platform's messages end the run.
template <class Answer>
vandrel::Result<int> Poll(const Feed<Answer>& feed, Shown& shown) {
  const vandrel::Timestamp since = shown.Newest();
  int printed = 0;
  for (std::int32_t from = 0;; from += kEntriesPerPage) {
    auto [page, response, err] = feed.fetch(since, from == 0 ? std::nullopt : std::optional(from));
    FollowRead read = ReadFollowAnswer(response, err);
    if (read.err) return {{}, read.err};
    if (read.lost || !page || page->GetTotal() <= 0 || page->GetEntries().empty()) break;
    int brought = ShowAnswer(feed, page->GetEntries(), shown, true);
    printed += brought;
    // A full page may have more behind it, unless it brought nothing new: then it is a page
    // given again, and only the total can say that more remain.
    bool onward = page->GetEntries().size() >= static_cast<std::size_t>(kEntriesPerPage) && brought > 0;
    if (!onward && from + kEntriesPerPage >= page->GetTotal()) break;
  }
  return {printed, {}};
}

template <class Answer>
vandrel::Error PageAndFollow(const vandrel::Context& ctx, const Feed<Answer>& feed, const FeedStart& start) {
  using Entries = vandrel::List<typename Feed<Answer>::Entry>;
  Shown shown(start.now);
  vandrel::Timestamp since = start.since;
  bool again = false;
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
      utils::RawOutput raw = feed.showPage ? feed.showPage(entries) : utils::RawOutput{};
      if (raw.err) return raw.err;
      if (!raw.printed) printed += ShowAnswer(feed, entries, shown, again);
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
      since = shown.Newest();
      again = true;
      printed = 0;
    }
  }
  if (!start.follow) return {};

  shown.Hold();
  std::shared_ptr<const utils::Clock> clock = utils::ClockOf(ctx);
  std::chrono::nanoseconds pause = kFirstFollowPause;
  for (;;) {
    if (vandrel::Error err = clock->Sleep(ctx, pause)) return err;
    auto [brought, err] = Poll(feed, shown);
    if (err) return err;
    pause = brought > 0 ? kBusyFollowPause : kIdleFollowPause;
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
// status 1, also while a request or a pause is under way), then the loop on the Env's context.
template <class Answer>
vandrel::Error RunFeed(Env& env, const Feed<Answer>& feed, const SinceFlags& flags) {
  std::shared_ptr<const utils::Clock> clock = utils::ClockOf(env.ctx);
  std::optional<vandrel::Timestamp> since = SinceValue(flags.since, flags.sinceTime, clock->Now());
  if (!since) return {};
  vandrel::Timestamp now = clock->Now();
  utils::InterruptListener("aborted");
  return PageAndFollow(env.ctx, feed, {*since, now, flags.follow});
}

}  // namespace commands
