/*
 * Simulates one project, "demo", whose builds and releases progress with time. Serve splits the
 * path and hands the rest down to the builds or stages handlers, which read and change the lists
 * held in memory. No timer runs: a pushed build or release stores the moment it settles, and its
 * status is worked out from that moment whenever it is read. A missing answer means that the
 * request is not served here, while an error envelope is a real answer.
 */
#include "demo_project.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

#include "support/platform_data.hpp"
#include "vandrel/query.hpp"

namespace standalone {

namespace {

using support::Answer;
using support::ErrorEnvelope;
using support::RecordedRequest;

constexpr const char* kProjectsPath = "/v1/pipeline/projects";
constexpr const char* kComponents[] = {"web", "worker"};

Answer JsonAnswer(const nlohmann::json& value) { return Answer::Json(200, value.dump()); }

std::string UtcText(std::time_t moment) {
  std::tm utc{};
  gmtime_r(&moment, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Counts days of 86400 seconds from the current time, so InDays(10) is 864000 seconds ahead.
std::string InDays(int days) { return UtcText(std::time(nullptr) + days * 86400); }

nlohmann::json ProjectRecord() {
  return {{"name", "demo"},
          {"repo_url", "https://git.example.invalid/demo.git"},
          {"status", "active"},
          {"display_name", "Demo"}};
}

// "a/b/c" (after the leading "/") as its segments; empty for "".
std::vector<std::string> SplitPath(const std::string& path) {
  // For "/demo/builds" the first pass skips the slash and takes "demo" up to position 5, and the
  // second takes "builds". A trailing slash adds an empty last segment, so "/demo/" gives "demo"
  // and "".
  std::vector<std::string> segments;
  for (std::size_t at = 0; at < path.size();) {
    if (path[at] == '/') ++at;
    const std::size_t end = std::min(path.find('/', at), path.size());
    segments.push_back(path.substr(at, end - at));
    at = end;
  }
  return segments;
}

// Whether the query sets `key` to true.
bool QueryFlag(const RecordedRequest& request, const std::string& key) {
  // The query is read from `target`. Just the first value of the key counts, and it must be
  // exactly "true": "?archived=1" leaves the flag unset.
  const std::size_t query = request.target.find('?');
  if (query == std::string::npos) return false;
  vandrel::QueryValues values = vandrel::ParseQuery(request.target.substr(query + 1));
  auto it = values.find(key);
  return it != values.end() && !it->second.empty() && it->second.front() == "true";
}

// A commit id of 40 hexadecimal digits, the same for the same build.
std::string CommitFor(const std::string& build) {
  // The name's hash seeds the generator, so no commit needs to be stored to be repeatable. Five
  // words of eight digits make the 40; the buffer's ninth byte holds the terminator.
  std::mt19937 bits(static_cast<unsigned>(std::hash<std::string>{}(build)));
  std::string commit;
  char word[9];
  for (int i = 0; i < 5; ++i) {
    std::snprintf(word, sizeof word, "%08x", static_cast<unsigned>(bits()));
    commit += word;
  }
  return commit;
}

// The component names here are the same as in kComponents and have to be changed together with
// them.
nlohmann::json Manifest() {
  return nlohmann::json::parse(R"({"version":"1","components":[{"name":"web","ports":[8080]},{"name":"worker"}]})");
}

nlohmann::json Logs(const nlohmann::json& build) {
  // All the lines carry the build's start time, since no separate time is kept for them.
  const std::string at = build.value("build_ts", "");
  nlohmann::json entries = nlohmann::json::array();
  for (const std::string& line : {"building " + build.value("name", ""), std::string("tests passed"),
                                  std::string("image pushed")}) {
    entries.push_back({{"timestamp", at}, {"component", "web"}, {"log", line}});
  }
  return {{"total", entries.size()}, {"entries", entries}};
}

// A missing field and one of another type both come back as "", so callers treat a wrong type as
// not given.
std::string StringField(const nlohmann::json& body, const char* key) {
  return body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : "";
}

}  // namespace

DemoProject::DemoProject(nlohmann::json stages, Clock::duration settleTime)
    : settleTime_(settleTime), stages_(std::move(stages)), archived_(nlohmann::json::array()) {
  // An archived stage exists from the start, so that a query for archived stages has something to
  // show.
  archived_.push_back(
      {{"type", "development"}, {"name", "preview"}, {"status", "archived"}, {"deletion_due", InDays(10)}});
  // These builds take the clock's epoch as their settling moment, where pushed ones take the
  // current time plus settleTime_.
  for (const auto& [name, built] : {std::pair{"b1", "2026-01-01T09:00:00Z"}, std::pair{"b2", "2026-01-02T09:00:00Z"}}) {
    nlohmann::json record = {{"name", name}, {"build_ts", built}, {"commit", CommitFor(name)}};
    // Characters 14 and 15 are the minutes: "2026-01-01T09:00:00Z" becomes "2026-01-01T09:05:00Z".
    std::string finished = std::string(built).replace(14, 2, "05");  // five minutes later
    builds_.push_back({std::move(record), finished, Clock::time_point()});
  }
  // The caller chooses the stages, so "dev" or "prod" may be absent and then gets no release. The
  // builds must be filled in before this loop, because r1 takes the newest one, b2.
  for (const char* stage : {"dev", "prod"}) {
    if (!FindStage(stages_, stage)) continue;
    releases_[stage].push_back({{{"name", "r1"},
                                 {"released_by", DemoUser::kUid},
                                 {"release_ts", "2026-01-02T10:00:00Z"},
                                 {"build", BuildRecord(builds_.back())},
                                 {"config", {{"name", "default"}, {"status", "ok"}}}},
                                Clock::time_point()});
  }
}

std::optional<Answer> DemoProject::Serve(const RecordedRequest& request) {
  const std::string prefix = kProjectsPath;
  if (request.path.rfind(prefix, 0) != 0) return std::nullopt;
  const std::string below = request.path.substr(prefix.size());
  // The prefix has to end at a segment border; otherwise a path such as "/v1/pipeline/projectsx"
  // would match.
  if (!below.empty() && below[0] != '/') return std::nullopt;
  const Segments segments = SplitPath(below);
  // Held until the answer is complete, so a request sees and changes the lists as one step. The
  // handlers called from here rely on this lock and must not take it again, as the mutex is not
  // recursive.
  std::lock_guard<std::mutex> lock(mu_);
  if (segments.empty()) {
    if (request.method != "GET") return std::nullopt;
    // The demo project is not archived, so asking for archived projects gives an empty list.
    return JsonAnswer(QueryFlag(request, "archived") ? nlohmann::json::array() : nlohmann::json::array({ProjectRecord()}));
  }
  // Checked before anything below the project, so an unknown project is a 404 whatever follows its
  // name.
  if (segments[0] != "demo") {
    if (segments.size() == 1 && request.method == "PUT") return std::nullopt;  // a project created: not served
    return ErrorEnvelope(404, "project '" + segments[0] + "' not found");
  }
  const Segments rest(segments.begin() + 1, segments.end());
  const bool get = request.method == "GET";
  if (rest.empty()) return get ? std::optional<Answer>(JsonAnswer(ProjectRecord())) : std::nullopt;
  if (rest[0] == "members" && rest.size() == 1 && get) {
    return JsonAnswer(nlohmann::json::array({{{"user", DemoUser::kUid}, {"roles", {"admin", "owner"}}}}));
  }
  if (rest[0] == "builds") return ServeBuilds(request, Segments(rest.begin() + 1, rest.end()));
  if (rest[0] == "stages") return ServeStages(request, Segments(rest.begin() + 1, rest.end()));
  return std::nullopt;
}

std::optional<Answer> DemoProject::ServeBuilds(const RecordedRequest& request, const Segments& rest) {
  const bool get = request.method == "GET";
  if (rest.empty()) {
    if (request.method == "POST") return PushBuild(request);
    if (!get) return std::nullopt;
    nlohmann::json list = nlohmann::json::array();
    for (const Build& build : builds_) list.push_back(BuildRecord(build));
    return JsonAnswer(list);
  }
  // The lookup comes before the method check: an unknown build gives a 404 for any method, while a
  // known one leaves methods other than GET unserved.
  const Build* build = FindBuild(rest[0]);
  if (!build) return ErrorEnvelope(404, "build '" + rest[0] + "' not found");
  if (!get || rest.size() > 2) return std::nullopt;
  if (rest.size() == 1) return JsonAnswer(BuildRecord(*build));
  if (rest[1] == "manifest") return JsonAnswer(Manifest());
  if (rest[1] == "logs") return JsonAnswer(Logs(build->record));
  return std::nullopt;
}

std::optional<Answer> DemoProject::ServeStages(const RecordedRequest& request, const Segments& rest) {
  if (!rest.empty()) return ServeStage(request, rest[0], Segments(rest.begin() + 1, rest.end()));
  if (request.method != "GET") return std::nullopt;
  return JsonAnswer(QueryFlag(request, "archived") ? archived_ : stages_);
}

std::optional<Answer> DemoProject::ServeStage(const RecordedRequest& request, const std::string& name,
                                              const Segments& rest) {
  // Points into stages_, or is null for an unknown or archived stage. Adding or erasing a stage
  // makes it stale.
  nlohmann::json* stage = FindStage(stages_, name);
  const bool get = request.method == "GET";
  const Answer notFound = ErrorEnvelope(404, "stage '" + name + "' not found");
  if (rest.empty()) {
    if (get) {
      if (stage) return JsonAnswer(*stage);
      // A deleted stage can still be read by name; a live stage with the same name takes
      // precedence.
      const nlohmann::json* archived = FindStage(archived_, name);
      return archived ? JsonAnswer(*archived) : notFound;
    }
    if (request.method == "PUT") {
      // With exceptions turned off, malformed text parses to a discarded value. That is not an
      // object, so it ends in the same 400 as a JSON list would.
      nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
      if (!body.is_object()) return ErrorEnvelope(400, "the body is not a stage");
      if (!stage) {
        // The name comes from the path, not from the body. The pointer is taken after the
        // insertion because growing the array may move its elements.
        stages_.push_back({{"name", name}, {"status", "running"}});
        stage = &stages_.back();
      }
      // Fields other than these two are ignored, and one that the body leaves out keeps its
      // present value, so a PUT on an existing stage works as a partial update.
      for (const char* field : {"type", "display_name"}) {
        if (body.contains(field)) (*stage)[field] = body[field];
      }
      return JsonAnswer(*stage);
    }
    if (request.method == "DELETE") {
      if (!stage) return notFound;
      // Copied before the erase below, which leaves `stage` pointing at something else or past the
      // end.
      nlohmann::json archived = *stage;
      archived["status"] = "archived";
      archived["deletion_due"] = InDays(14);
      stages_.erase(std::find(stages_.begin(), stages_.end(), *stage));
      // Without this, a stage created again under the same name would take over the old releases;
      // now its first one is r1 again.
      releases_.erase(name);
      archived_.push_back(archived);
      return JsonAnswer(archived);
    }
    return std::nullopt;
  }
  if (!stage) return notFound;
  // Indexing the map creates an empty list for a stage that has had no release, so the code below
  // needs no separate case for it.
  const std::vector<Release>& releases = releases_[name];
  if (rest[0] == "current-release" && rest.size() == 1 && get) {
    if (releases.empty()) return ErrorEnvelope(404, "stage '" + name + "' has no release");
    // Releases are appended in order, so the last one is current even while it is still rolling
    // out.
    return JsonAnswer(ReleaseRecord(name, releases.size() - 1));
  }
  if (rest[0] == "releases") {
    if (rest.size() == 1 && request.method == "POST") return PushRelease(request, name);
    if (!get || rest.size() > 2) return std::nullopt;
    if (rest.size() == 2) {
      for (std::size_t i = 0; i < releases.size(); ++i) {
        // The position is passed on rather than the record, because the status depends on where
        // the release stands in the list.
        if (releases[i].record.value("name", "") == rest[1]) return JsonAnswer(ReleaseRecord(name, i));
      }
      return ErrorEnvelope(404, "release '" + rest[1] + "' not found");
    }
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = 0; i < releases.size(); ++i) list.push_back(ReleaseRecord(name, i));
    return JsonAnswer(list);
  }
  if (rest[0] == "components" && get) {
    if (rest.size() == 1) return Components(name);
    if (rest.size() == 3 && rest[2] == "status") return ComponentStatus(name, rest[1]);
  }
  return std::nullopt;
}

Answer DemoProject::PushBuild(const RecordedRequest& request) {
  // A build may be requested with an empty body, which counts as an empty object; text that does
  // not parse is still refused.
  nlohmann::json body = request.body.empty() ? nlohmann::json::object() : nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object()) return ErrorEnvelope(400, "the body is not a build request");
  // Numbers continue from the list's length: after b1 and b2 comes b3. This stays unique because
  // builds are appended and not removed.
  const std::string name = "b" + std::to_string(builds_.size() + 1);
  const std::string commit = StringField(body, "commit");
  const std::time_t now = std::time(nullptr);
  // The text form has whole seconds, so the settle time is rounded up: 1500 ms counts as 2 s, and
  // even 10 ms gives a finishing time later than the start.
  const auto settle = std::chrono::ceil<std::chrono::seconds>(settleTime_).count();
  // The two forms of time serve different ends: the UTC texts are for display, while the Clock
  // value decides when the status changes.
  builds_.push_back({{{"name", name}, {"build_ts", UtcText(now)}, {"commit", commit.empty() ? CommitFor(name) : commit}},
                     UtcText(now + settle),
                     Clock::now() + settleTime_});
  // The answer has no body, so a client finds the new build's name and progress through the builds
  // list.
  return Answer{204, {}, "", {}, ""};
}

Answer DemoProject::PushRelease(const RecordedRequest& request, const std::string& stage) {
  nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object()) return ErrorEnvelope(400, "the body is not a release request");
  const std::string buildName = StringField(body, "build");
  const std::string config = StringField(body, "config");
  if (buildName.empty() && config.empty()) return ErrorEnvelope(400, "a build or a config must be given");
  std::vector<Release>& releases = releases_[stage];
  nlohmann::json release = {{"name", "r" + std::to_string(releases.size() + 1)},
                            {"released_by", DemoUser::kUid},
                            {"release_ts", UtcText(std::time(nullptr))}};
  // A release with just a config keeps the stage's newest build. The first release of a stage has
  // none to take over and must name a build.
  if (buildName.empty()) {
    if (releases.empty()) return ErrorEnvelope(400, "stage '" + stage + "' has no release to take the build from");
    release["build"] = releases.back().record["build"];
  } else {
    const Build* build = FindBuild(buildName);
    if (!build) return ErrorEnvelope(404, "build '" + buildName + "' not found");
    if (!Settled(build->settles)) return ErrorEnvelope(400, "build '" + buildName + "' has not succeeded yet");
    // Stores a copy of the build as it is now, with its succeeded status and finishing time, which
    // later reads of the release return unchanged.
    release["build"] = BuildRecord(*build);
  }
  // A given config wins, otherwise the previous release's is carried over. If neither exists, the
  // record has no "config" field at all.
  if (!config.empty()) {
    release["config"] = {{"name", config}, {"status", "ok"}};
  } else if (!releases.empty() && releases.back().record.contains("config")) {
    release["config"] = releases.back().record["config"];
  }
  // A dry run passes the same checks but returns before the list changes. Its name is therefore
  // free for the next real release, and its record has no "status" or "active", which
  // ReleaseRecord adds.
  if (QueryFlag(request, "dry-run")) return JsonAnswer(release);
  releases.push_back({release, Clock::now() + settleTime_});
  return JsonAnswer(ReleaseRecord(stage, releases.size() - 1));
}

// While the newest release rolls out, the components deploy; without a release there are none.
Answer DemoProject::Components(const std::string& stage) const {
  nlohmann::json list = nlohmann::json::array();
  auto releases = releases_.find(stage);
  if (releases == releases_.end() || releases->second.empty()) return JsonAnswer(list);
  // The newest release alone decides, so both components change from "deploying" to "deployed"
  // together.
  const bool settled = Settled(releases->second.back().settles);
  for (const char* name : kComponents) list.push_back({{"name", name}, {"status", settled ? "deployed" : "deploying"}});
  return JsonAnswer(list);
}

// An instance of the newest release's build; while it starts, the previous release's instance
// still runs beside it.
std::optional<Answer> DemoProject::ComponentStatus(const std::string& stage, const std::string& component) const {
  auto releases = releases_.find(stage);
  // An unknown component and a stage without releases get the same 404, which also guarantees that
  // the list read below has a last element.
  const bool known = std::find(std::begin(kComponents), std::end(kComponents), component) != std::end(kComponents);
  if (!known || releases == releases_.end() || releases->second.empty()) {
    return ErrorEnvelope(404, "component '" + component + "' not found");
  }
  const std::vector<Release>& list = releases->second;
  const bool settled = Settled(list.back().settles);
  nlohmann::json instances = nlohmann::json::array();
  auto buildOf = [](const Release& release) { return release.record.at("build").value("name", ""); };
  // With r1 on b2 and r2 on b3, the instances are b2 "running" and b3 "pending" until r2 settles,
  // then b3 "running" alone. The size check keeps a first release from reaching before the start
  // of the list.
  if (!settled && list.size() > 1) instances.push_back({{"build", buildOf(list[list.size() - 2])}, {"status", "running"}});
  instances.push_back({{"build", buildOf(list.back())}, {"status", settled ? "running" : "pending"}});
  nlohmann::json status = {{"name", component}, {"status", settled ? "deployed" : "deploying"}, {"instances", instances}};
  // The worker has no address, so its record leaves "ingresses" out.
  if (component == std::string("web")) {
    status["ingresses"] = nlohmann::json::array({{{"url", "https://web.demo.invalid"}, {"ready", true}}});
  }
  return JsonAnswer(status);
}

nlohmann::json DemoProject::BuildRecord(const Build& build) const {
  // Works on a copy, so the stored build keeps no status and can't go out of date. The finishing
  // time is shown once the build has settled, not while it runs.
  nlohmann::json record = build.record;
  if (Settled(build.settles)) {
    record["status"] = "succeeded";
    record["finished_ts"] = build.finishedAt;
  } else {
    record["status"] = "running";
  }
  return record;
}

// The newest release is the stage's current one; it is active, and the one before it no longer,
// once it has rolled out.
nlohmann::json DemoProject::ReleaseRecord(const std::string& stage, std::size_t index) const {
  // The stage must have at least one release and `index` must lie within its list: at() throws for
  // a stage without an entry, and back() needs an element.
  const std::vector<Release>& releases = releases_.at(stage);
  const bool newestSettled = Settled(releases.back().settles);
  const bool newest = index + 1 == releases.size();
  nlohmann::json record = releases[index].record;
  record["status"] = newest && !newestSettled ? "pending" : "deployed";
  // With three releases, the second is active while the third is pending, and then the third is. A
  // first release that is still pending leaves the stage with no active one. An older release
  // reads "deployed" in either case.
  record["active"] = newest ? newestSettled : !newestSettled && index + 2 == releases.size();
  return record;
}

// Gives a pointer to the stored build, not a copy, or null if no build has the name.
DemoProject::Build* DemoProject::FindBuild(const std::string& name) {
  auto it = std::find_if(builds_.begin(), builds_.end(), [&](const Build& b) { return b.record["name"] == name; });
  return it == builds_.end() ? nullptr : &*it;
}

// Takes the list as a parameter so that it serves both the live and the archived stages. The
// pointer leads into that list and allows changes in place; if a name occurs twice, the first one
// is found.
nlohmann::json* DemoProject::FindStage(nlohmann::json& stages, const std::string& name) {
  auto it = std::find_if(stages.begin(), stages.end(), [&](const nlohmann::json& s) { return s.value("name", "") == name; });
  return it == stages.end() ? nullptr : &*it;
}

}  // namespace standalone
