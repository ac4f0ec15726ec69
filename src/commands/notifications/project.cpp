/*
 * Pages through a project's notifications and, on request, keeps following them. AddProject binds
 * the flags to the same record that the command's handler is given. That handler settles and
 * checks the project, then describes the work to RunFeed as callbacks: fetch asks for one page,
 * showPage sorts it and may print it raw, and print writes a line for each entry still to be
 * shown.
 */
#include "commands/notifications/project.hpp"

#include "cli/args.hpp"
#include "commands/handler.hpp"
#include "commands/list_view.hpp"
#include "commands/page_follow.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "utils/formats/clock.hpp"
#include "utils/formats/time.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::notifications {

namespace {

// Must outlive command parsing and the run, since the flags hold pointers into it.
ProjectOptions projectOptions;

cli::Command projectCmd{{
    .use = "project <project>",
    .short_help = "Retrieve notifications for a project",
    .long_help = "Retrieves notifications for a specific project.",
    .example = "  vandrel notifications project my-project --since 5m",
    .args = cli::MinimumNArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(projectOptions, runNotificationsProject, &ProjectOptions::project),
}};

// One message line, its level the notification's type; the code and context are not shown.
void printNotification(const vandrel::Notification& notification, const vandrel::Timestamp& now) {
  std::string text = utils::FormatTimeStamp(notification.GetTimestamp(), now) + ": " + notification.GetMessage();
  message::PrintLine(message::LevelOfType(notification.GetType()), text);
}

vandrel::Timestamp timeOf(const vandrel::Notification& notification) { return notification.GetTimestamp(); }

}  // namespace

vandrel::Error runNotificationsProject(Env& env, const ProjectOptions& options) {
  // The check and every request use this resolved name, not options.project, which may be empty.
  // The fetch callback captures it by reference, which holds because RunFeed returns before it
  // goes out of scope.
  std::string project = ProjectOrDefault(env, options.project);
  if (vandrel::Error err = CheckTarget(env, project)) return err;
  Feed<vandrel::Notifications> feed{
      .fetch =
          [&](const vandrel::Timestamp& after, std::optional<std::int32_t> from) {
            // Each page goes through WithClient on its own, so no client is held across the pauses
            // between polls.
            return env.session.WithClient([&](vandrel::APIClient& client) {
              return ExecutePage(client.PipelineAPI.PipelineProjectsProjectNotificationsGet(env.ctx, project)
                                     .Since(after)
                                     .Size(kEntriesPerPage),
                                 from);
            });
          },
      .time = timeOf,
      .print =
          [&env](const vandrel::Notification& notification) {
            // The clock is read for each entry, because following can run for a long time and the
            // time text depends on the present moment.
            printNotification(notification, utils::ClockOf(env.ctx)->Now());
          },
      .showPage =
          [&env](vandrel::List<vandrel::Notification>& entries) {
            // Sorts the list in place, and PageAndFollow then prints from that same list, so the
            // order carries over to the lines. Poll does not call showPage, which is why followed
            // entries keep their order of arrival.
            SortByTime(entries, timeOf);
            return utils::NewRawPrinter().WithContent(entries).WithType(env.output).Print();
          },
      .failure = "Failed to get notifications",
      .emptyWarning = "Could not find any notifications",
  };
  return RunFeed(env, feed, {options.since, options.sinceTime, options.follow});
}

void AddProject(cli::Command& group) {
  cli::FlagSet& flags = projectCmd.Flags();
  flags.String(&projectOptions.since, "since", "", "",
               "return notifications newer than a relative duration like 5s, 2m, 3h or 5d3h7m10s (cannot be used "
               "with --since-time)");
  flags.String(&projectOptions.sinceTime, "since-time", "", "",
               R"(return notifications after a specific date (RFC3339, cannot be used with --since), e.g. )"
               R"("2022-03-29T14:35Z" or "2022-03-29T16:35+02:00")");
  flags.Bool(&projectOptions.follow, "follow", "", false, "stream notifications to the console");
  projectCmd.MarkFlagsMutuallyExclusive({"since", "since-time"});
  projectCmd.valid_args_function = ProjectArg();
  group.AddCommand(projectCmd);
}

}  // namespace commands::notifications
