/*
 * Pushes a build and then watches the project to tell what came of it. PushBuild checks the
 * options, records the builds that already exist and the current time, and sends the push; that
 * order matters, because both records are what later separates new from old. The discovery then
 * alternates between the build list and the build notifications until one of them decides the
 * outcome or the time window closes. After the push has been accepted, problems show up in the
 * outcome and message instead of an error.
 */
#include <set>

#include "operations/builds.hpp"
#include "operations/deploy.hpp"
#include "operations/duration_text.hpp"
#include "operations/patterns.hpp"
#include "operations/plain.hpp"
#include "operations/poll.hpp"
#include "operations/quote.hpp"
#include "utils/formats/clock.hpp"

namespace operations {

namespace {

bool After(const vandrel::Timestamp& a, const vandrel::Timestamp& b) {
  // Nanoseconds count only when the seconds are equal: 10 s 5 ns is after 10 s 3 ns, but 9 s 900
  // ns is not. Equal moments give false.
  return a.UnixSeconds() != b.UnixSeconds() ? a.UnixSeconds() > b.UnixSeconds() : a.Nanos() > b.Nanos();
}

// "B" followed by at least one decimal digit and nothing else.
bool isBuildNotificationCode(std::string_view code) {
  // The size check comes first because a lone "B" has nothing after it for the search to reject.
  // "B12" passes; "B", "b12" and "B1x" do not.
  return code.size() >= 2 && code[0] == 'B' && code.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

std::string classifyNotificationsOutcome(const vandrel::List<BuildNotification>& notifications) {
  // One error among the notifications is enough, wherever it stands. The caller passes a non-empty
  // list; an empty one would also read as skipped.
  for (const BuildNotification& notification : notifications) {
    if (vandrel::EqualFold(notification.GetType(), "error")) return "rejected";
  }
  return "skipped_no_changes";
}

// The first page of the project's notifications since `moment`, whole seconds in UTC, keeping
// those about builds. A failed read gives none.
vandrel::List<BuildNotification> buildNotificationsSince(const Ctx& ctx, const Client& client,
                                                         const std::string& project, const vandrel::Timestamp& moment) {
  // Dropping the nanoseconds moves the bound back by less than a second: a push at 100.7 s asks
  // for notifications since 100 s.
  auto [page, err] = Call(client.PipelineAPI.PipelineProjectsProjectNotificationsGet(ctx, project)
                              .Since(vandrel::Timestamp::FromUnix(moment.UnixSeconds()))
                              .From(0)
                              .Size(100),
                          "failed to get project notifications");
  vandrel::List<BuildNotification> kept;
  if (err || !page) return kept;
  for (const vandrel::Notification& entry : page->GetEntries()) {
    if (!isBuildNotificationCode(entry.GetCode())) continue;
    BuildNotification& notification = kept.emplace_back();
    if (!entry.GetCode().empty()) notification.SetCode(entry.GetCode());
    // An empty type stays unset because the field is optional, whereas the message is a required
    // field and is set even when empty.
    if (!entry.GetType().empty()) notification.SetType(entry.GetType());
    notification.SetMessage(entry.GetMessage());
  }
  return kept;
}

// Passes of a build list and, while no new build shows, the build notifications, until one of
// them decides or the window ends. Its reads are cut off at the window's end.
void discoverPushedBuilds(const Ctx& ctx, const Client& client, const PushBuildOptions& o,
                          const vandrel::Timestamp& pushMoment, const std::set<std::string>& seen,
                          PushBuildResult& result) {
  using namespace std::chrono_literals;
  // Without a snapshot every listed build is a candidate, so only those started after the push count.
  const bool seenNothing = seen.empty();
  // The budget starts before the first pass, so the time spent on reads counts against the window
  // as well as the pauses.
  TimeBudget window(ctx, PositiveOr(o.DiscoverTimeout, 30s));
  const std::chrono::nanoseconds interval = PositiveOr(o.DiscoverInterval, 3s);
  // The condition is tested at the end, so even a very short window gets one pass, and the first
  // pass runs without a pause before it.
  do {
    auto [builds, err] = ListBuilds(window.Context(), client, {o.Project});
    vandrel::List<std::string> names;
    // A failed list counts as an empty one; the pass goes on to the notifications and a later pass
    // may still find the build.
    for (const vandrel::Build& build : builds.value_or(vandrel::List<vandrel::Build>{})) {
      if (seen.contains(build.GetName())) continue;
      if (seenNothing && !After(build.GetBuildTs(), pushMoment)) continue;
      names.push_back(build.GetName());
    }
    // A new build settles the outcome before the notifications are read, so a notification cannot
    // override a build that exists.
    if (!names.empty()) {
      result.SetBuildNames(std::move(names));
      result.SetOutcome("scheduled");
      return;
    }
    vandrel::List<BuildNotification> notifications =
        buildNotificationsSince(window.Context(), client, o.Project, pushMoment);
    if (!notifications.empty()) {
      // The outcome has to be derived before the list is moved into the result on the next line.
      result.SetOutcome(classifyNotificationsOutcome(notifications));
      result.SetNotifications(std::move(notifications));
      return;
    }
  } while (window.Sleep(interval));

  std::string within = FormatDuration(window.Length());
  if (o.Branch.empty() && o.Commit.empty()) {
    result.SetOutcome("skipped_no_changes");
    result.SetMessage("No build was scheduled within " + within +
                      ". A push without a branch builds only branches that have new commits; if none did, there is "
                      "nothing to build. Push a specific branch and/or set force to build anyway, or poll "
                      "vandrel_list_builds to confirm (manifest collection can occasionally exceed the wait window).");
    return;
  }
  // At least one of the two is set after the return above, and PushBuild lets at most one through,
  // so the choice is unambiguous.
  std::string target = o.Commit.empty() ? "branch " + Quote(o.Branch) : "commit " + Quote(o.Commit);
  result.SetOutcome("pending_unknown");
  result.SetPending(true);
  result.SetMessage("No build registered for " + target + " within " + within +
                    ". Either it is still being scheduled (clone and manifest collection can exceed the wait "
                    "window), or there were no new changes and it was skipped. Poll vandrel_list_builds and re-check "
                    "vandrel_get_project_notifications; set force to build anyway.");
}

}  // namespace

Result<PushBuildResult> PushBuild(const Ctx& ctx, const Client& client, PushBuildOptions o) {
  if (!o.Branch.empty() && !o.Commit.empty()) {
    return {std::nullopt, vandrel::NewError("branch and commit are mutually exclusive; provide at most one")};
  }
  // The whole text has to match, so a valid hash with a space or a suffix is refused as well.
  if (!o.Commit.empty() && !re2::RE2::FullMatch(o.Commit, commitSHAPattern())) {
    return {std::nullopt, vandrel::NewError("commit must be 7-40 lowercase hex chars")};
  }
  // The snapshot must precede the push, or a quickly created build would count as already seen. If
  // the listing fails the push still goes ahead, and the discovery falls back to comparing start
  // times.
  std::set<std::string> seen;
  for (const vandrel::Build& build : ListBuilds(ctx, client, {o.Project}).value.value_or(vandrel::List<vandrel::Build>{})) {
    seen.insert(build.GetName());
  }
  // Taken before the request is sent, so that a build started while the request is still running
  // counts as later than the push.
  vandrel::Timestamp now = utils::ClockOf(ctx)->Now();
  vandrel::Timestamp pushMoment = vandrel::Timestamp::FromUnix(now.UnixSeconds(), now.Nanos());

  vandrel::BuildPush body;
  // The force flag is sent even when false, while branch and commit are left out when empty.
  body.SetForceBuild(o.Force);
  if (!o.Branch.empty()) body.SetBranch(o.Branch);
  if (!o.Commit.empty()) body.SetCommit(o.Commit);
  if (vandrel::Error err =
          Call(client.PipelineAPI.PipelineProjectsProjectBuildsPost(ctx, o.Project).BuildPush(std::move(body)),
               {"failed to push build", "the build may have been created"})
              .err) {
    // This is the last exit with an error; it also covers a push whose fate is unknown, as the
    // failure text says.
    return {std::nullopt, err};
  }

  PushBuildResult result;
  result.SetAccepted(true);
  result.SetProject(o.Project);
  if (!o.Branch.empty()) result.SetBranch(o.Branch);
  if (!o.Commit.empty()) result.SetCommit(o.Commit);
  if (o.Force) result.SetForce(true);
  // Fills in the required Outcome, which is still unset at this point.
  discoverPushedBuilds(ctx, client, o, pushMoment, seen, result);
  return {std::move(result), vandrel::Error()};
}

}  // namespace operations
