/*
 * Reads, deletes, creates, updates and restores a project's stages through the pipeline API.
 * Listing, getting and deleting are one request each. Creating, updating and restoring check the
 * names, read the state they depend on, build a full StageNew body and end in the same PUT through
 * PutStage. An error at any step is returned at once, so the write goes out only after every
 * earlier check and read has passed. Nothing is kept between calls.
 */
#include "operations/stages.hpp"

#include "operations/names.hpp"
#include "operations/plain.hpp"
#include "operations/quote.hpp"

namespace operations {

Result<vandrel::List<vandrel::Stage>> ListStages(const Ctx& ctx, const Client& client, ListStagesOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesGet(ctx, o.Project).Archived(o.Archived),
              "failed to list stages");
}
Result<vandrel::Stage> GetStage(const Ctx& ctx, const Client& client, GetStageOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageGet(ctx, o.Project, o.Stage), "failed to get stage");
}
Result<vandrel::Stage> DeleteStage(const Ctx& ctx, const Client& client, GetStageOptions o) {
  // A delete whose answer is lost may still have taken effect, so it passes a second text that the
  // plain reads do without.
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageDelete(ctx, o.Project, o.Stage),
              {"failed to delete stage", "the stage may have been deleted"});
}

namespace {

// "failed to <verb> stage"; a lost answer leaves "the stage may have been <done>".
Result<vandrel::Stage> PutStage(const Ctx& ctx, const Client& client, const GetStageOptions& at, vandrel::StageNew body,
                                const std::string& verb, const std::string& done) {
  // The same PUT serves new and existing stages, so callers must settle beforehand whether the
  // stage may exist; only the wording differs here.
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStagePut(ctx, at.Project, at.Stage).StageNew(std::move(body)),
              {"failed to " + verb + " stage", "the stage may have been " + done});
}

// Both names become part of the request path. The three writing operations call this first, so a
// rejected name costs no request.
vandrel::Error CheckStageNames(const std::string& project, const std::string& stage) {
  return CheckPathNames("PUT", {{"project", project}, {"stage", stage}});
}

// The outpost's uri when it is free; an outpost held by a stage says which one.
Result<std::string> FreeOutpost(const Ctx& ctx, const Client& client, const std::string& name) {
  auto [outpost, err] = Call(client.PipelineAPI.PipelineOutpostsOutpostGet(ctx, name), "failed to get outpost");
  if (err) return {std::nullopt, err};
  // An absent answer becomes a default record, so the status test below decides that case too.
  vandrel::OutpostResponse found = outpost.value_or(vandrel::OutpostResponse{});
  if (found.GetStatus() != "available") {
    std::string text = "outpost is already in use";
    // The holder is named only when both parts are known: stage "web" on project "shop" gives
    // "outpost is already in use by stage web on project shop".
    if (!found.GetProject().empty() && !found.GetStage().empty()) {
      text += " by stage " + found.GetStage() + " on project " + found.GetProject();
    }
    return {std::nullopt, vandrel::NewError(text)};
  }
  return {found.GetUri(), vandrel::Error()};
}

}  // namespace

Result<vandrel::Stage> CreateStage(const Ctx& ctx, const Client& client, SaveStageOptions o) {
  if (vandrel::Error err = CheckStageNames(o.Project, o.Stage)) return {std::nullopt, err};
  // Here the option holds the outpost's name, which goes into the path of the later GET, so it is
  // checked before any request.
  if (o.OutpostURI) {
    if (vandrel::Error err = CheckPathNames("GET", {{"outpost", *o.OutpostURI}})) return {std::nullopt, err};
  }
  // Without this read, creating a stage under a taken name would PUT over the existing one.
  if (vandrel::Error err =
          CheckNameFree(client.PipelineAPI.PipelineProjectsProjectStagesStageGet(ctx, o.Project, o.Stage),
                        "failed to check stage availability", "stage " + Quote(o.Stage) + " already exists or is archived")) {
    return {std::nullopt, err};
  }
  vandrel::StageNew body;
  body.SetType(o.Type);
  if (o.DisplayName) body.SetDisplayName(*o.DisplayName);
  if (o.OutpostURI) {
    // FreeOutpost gives a uri whenever it gives no error, which is why *uri is read without a
    // further test.
    auto [uri, err] = FreeOutpost(ctx, client, *o.OutpostURI);
    if (err) return {std::nullopt, err};
    body.SetOutpostUri(*uri);
  }
  return PutStage(ctx, client, {o.Project, o.Stage}, std::move(body), "create", "created");
}

Result<vandrel::Stage> UpdateStage(const Ctx& ctx, const Client& client, SaveStageOptions o) {
  if (vandrel::Error err = CheckStageNames(o.Project, o.Stage)) return {std::nullopt, err};
  auto [current, err] = GetStage(ctx, client, {o.Project, o.Stage});
  if (err) return {std::nullopt, err};
  // Writing defaults over a stage the read did not show would drop its type and outpost.
  if (!current) return {std::nullopt, vandrel::NewError("failed to get stage: the answer held no stage")};
  vandrel::StageNew body;
  // Type is a plain string, so empty means "keep". The two optionals below differ: a given but
  // empty DisplayName counts as given and is written, while an absent one falls back to the
  // current value.
  body.SetType(o.Type.empty() ? current->GetType() : o.Type);
  if (auto name = o.DisplayName ? o.DisplayName : current->GetDisplayNameOk()) body.SetDisplayName(*name);
  if (auto uri = o.OutpostURI ? o.OutpostURI : current->GetOutpostUriOk()) body.SetOutpostUri(*uri);
  return PutStage(ctx, client, {o.Project, o.Stage}, std::move(body), "update", "updated");
}

Result<vandrel::Stage> RestoreStage(const Ctx& ctx, const Client& client, GetStageOptions o) {
  if (vandrel::Error err = CheckStageNames(o.Project, o.Stage)) return {std::nullopt, err};
  auto [archived, err] = Call(client.PipelineAPI.PipelineProjectsProjectStagesGet(ctx, o.Project).Archived(true),
                              "failed to list archived stages");
  if (err) return {std::nullopt, err};
  // An absent list counts as empty and ends in the error after the loop, with nothing written.
  for (const vandrel::Stage& stage : archived.value_or(vandrel::List<vandrel::Stage>{})) {
    if (stage.GetName() != o.Stage) continue;
    vandrel::StageNew body;
    // The body is rebuilt from the archived record; optional fields are copied only when present,
    // so missing ones stay unset rather than becoming empty values.
    if (stage.HasOutpostUri()) body.SetOutpostUri(stage.GetOutpostUri());
    body.SetType(stage.GetType());
    if (stage.HasDisplayName()) body.SetDisplayName(stage.GetDisplayName());
    body.SetStatus("suspended");
    return PutStage(ctx, client, o, std::move(body), "restore", "restored");
  }
  return {std::nullopt, vandrel::NewError("stage " + Quote(o.Stage) + " is not archived or does not exist")};
}

}  // namespace operations
