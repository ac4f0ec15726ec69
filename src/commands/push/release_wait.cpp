/*
 * Waits for a build to finish or a release to deploy, showing progress on a spinner, and turns the
 * outcome into final lines and an error. Both waits follow one pattern: start the spinner, let the
 * operation poll with the spinner as observer, then end the spinner before printing the error
 * line. releaseWaitProblem holds the verdict on a release, and an empty string from it means
 * success, which waitForReleaseDeployed relies on.
 */
#include <chrono>
#include <memory>

#include "base/context.hpp"
#include "commands/cells.hpp"
#include "commands/push/release_wait.hpp"
#include "message/spinner.hpp"
#include "operations/wait_build.hpp"
#include "utils/check.hpp"
#include "vandrel/http.hpp"

namespace commands::push {

namespace {

constexpr auto kWaitLimit = std::chrono::minutes(30);
// Wording of kWaitLimit for the messages; the two have to be changed together.
constexpr const char* kWaitLimitText = "30m";

// A wait's spinner: its final lines are left out when it could not start.
class WaitSpinner {
 public:
  // Start returns an error, so its negation means the spinner is running. The initialiser of on_
  // uses spinner_, so spinner_ has to stay declared before on_.
  explicit WaitSpinner(const std::string& text) : spinner_(message::NewSpinner()), on_(!spinner_->Start(text)) {}
  operations::WaitObserver Observer() {
    // The callback keeps a pointer to this object, so the spinner has to outlive the wait it is
    // passed to.
    return [this](const operations::WaitProgress& progress) { spinner_->SetStatus(progress.Status); };
  }
  void Success(const std::string& text) {
    if (on_) spinner_->Success(text);
  }
  void Fail(const std::string& text) {
    if (on_) spinner_->Fail(text);
  }
  // The warning ends the spinner; without one it is a plain warning line.
  void Warning(const std::string& text) {
    if (on_) {
      spinner_->Warning(text);
    } else {
      message::Warning(text);
    }
  }

 private:
  std::unique_ptr<message::Spinner> spinner_;
  bool on_;
};

// Prints the line itself and wraps the error as Reported, which marks it as already shown to the
// user.
vandrel::Error failed(const std::string& line) {
  message::Error(line);
  return vandrel::MakeError<utils::Reported>(vandrel::NewError(line));
}

}  // namespace

vandrel::Error waitForBuildReady(Env& env, const std::string& project, const std::string& build) {
  WaitSpinner spinner("Waiting for build '" + build + "' to finish...");
  auto [result, err] = operations::WaitForBuild(
      env.ctx, *env.session.Client(), {project, build, std::chrono::nanoseconds(0), kWaitLimit, spinner.Observer()});
  if (err) {
    spinner.Fail("Failed while waiting for build '" + build + "'");
    return failed(err.Message());
  }
  const std::string& status = result->GetStatus();
  // The time limit is tested before success. The status in the message is the last one the wait
  // returned, which tells a slow build from a stuck one.
  if (result->GetTimedOut()) {
    spinner.Fail("Timed out waiting for build '" + build + "'");
    return failed("Build '" + build + "' did not finish within " + kWaitLimitText + " (status: '" + status +
                  "'); release not pushed");
  }
  if (result->GetSucceeded()) {
    spinner.Success("Build '" + build + "' succeeded");
    return {};
  }
  spinner.Fail("Build '" + build + "' did not succeed");
  return failed("Build '" + build + "' ended with status '" + status + "'; release not pushed");
}

vandrel::Error waitForReleaseDeployed(Env& env, const std::string& project, const std::string& stage,
                                      const vandrel::Release& release) {
  // The label takes the build name from the pushed release, so it is filled in even when only a
  // config was asked for, as in 'b1 -> dev'.
  const std::string label = release.GetBuild().GetName() + " -> " + stage;
  WaitSpinner spinner("Waiting for release '" + label + "' to deploy on stage '" + stage + "'...");
  auto [result, err] = operations::WaitForRelease(env.ctx, *env.session.Client(),
                                                  {project, stage, release.GetName(), std::chrono::nanoseconds(0),
                                                   kWaitLimit, spinner.Observer()});
  if (err) {
    spinner.Fail("Failed while waiting for release '" + label + "'");
    return failed(err.Message());
  }
  // This call also covers a missing result by returning a text for it, which is why result can be
  // dereferenced below without another check.
  std::string problem = releaseWaitProblem(result, project, stage);
  if (!problem.empty()) {
    spinner.Fail("Release '" + label + "' did not deploy");
    return failed("Release '" + label + "' was pushed but is not deployed: " + problem);
  }
  // A suspended stage is still a success for the caller: the release is active, so the user gets a
  // warning with the resume command and no error.
  if (result->GetSuspended()) {
    spinner.Warning("Release '" + label + "' is active but stage '" + stage +
                    "' is suspended, resume it to run the components: `vandrel resume stage " + stage + " -p " +
                    project + "`");
  } else {
    spinner.Success("Release '" + label + "' deployed on stage '" + stage + "'");
  }
  return {};
}

std::string releaseWaitProblem(const std::optional<operations::WaitForReleaseResult>& result,
                               const std::string& project, const std::string& stage) {
  if (!result) return "no release state was returned";
  if (result->GetSucceeded()) return "";
  std::vector<std::string> problems;
  // A timeout does not end the search for causes. A timed-out active release with 'web' failed and
  // 'api' in status 'pending' names all three: the limit, the failed component with its logs
  // command, and "still rolling out: api (pending)".
  if (result->GetTimedOut()) problems.push_back(std::string("it did not finish within ") + kWaitLimitText);
  if (result->GetActive()) {
    std::vector<std::string> failedNames, pending;
    for (const operations::ReleaseComponentState& component : result->GetComponents()) {
      // Statuses are compared without regard to case. Whatever is neither failed nor deployed
      // counts as pending, including a status not known here.
      if (vandrel::EqualFold(component.GetStatus(), "failed")) {
        failedNames.push_back(component.GetName());
      } else if (!vandrel::EqualFold(component.GetStatus(), "deployed")) {
        pending.push_back(component.GetName() + " (" + component.GetStatus() + ")");
      }
    }
    if (!failedNames.empty()) {
      problems.push_back("failed components: " + Join(failedNames, ", ") + ", see `vandrel logs component " +
                         failedNames.front() + " -p " + project + " -s " + stage + "`");
    }
    if (!pending.empty()) problems.push_back("still rolling out: " + Join(pending, ", "));
    // Reached when the wait reports no success although no component stands out, for example with
    // an empty component list. Without this text the result would be empty and read as deployed.
    if (problems.empty()) problems.push_back("not every component reports deployed");
  } else {
    problems.push_back("it is not the active release on stage '" + stage + "'");
  }
  return Join(problems, "; ");
}

}  // namespace commands::push
