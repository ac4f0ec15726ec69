#pragma once
// A project's stages.

#include <optional>
#include <string>

#include "operations/projects.hpp"

namespace operations {

struct SaveStageOptions {
  std::string Project;
  std::string Stage;
  std::string Type;
  std::optional<std::string> DisplayName;
  // CreateStage: the outpost to run the stage on, as the outpost read names it; UpdateStage: the
  // stage's new outpost_uri.
  std::optional<std::string> OutpostURI;
};

struct ListStagesOptions {
  std::string Project;
  bool Archived = false;
};

struct GetStageOptions {
  std::string Project;
  std::string Stage;
};

Result<vandrel::List<vandrel::Stage>> ListStages(const Ctx& ctx, const Client& client, ListStagesOptions o);
Result<vandrel::Stage> GetStage(const Ctx& ctx, const Client& client, GetStageOptions o);
Result<vandrel::Stage> DeleteStage(const Ctx& ctx, const Client& client, GetStageOptions o);

// Fails unless a read of the stage answers 404 and the outpost, when one is given, is free; the
// stage then runs on the outpost's own uri.
Result<vandrel::Stage> CreateStage(const Ctx& ctx, const Client& client, SaveStageOptions o);
// Keeps the current type, display name and outpost where the options give none; the outpost is
// not checked. A read that gives no stage writes nothing.
Result<vandrel::Stage> UpdateStage(const Ctx& ctx, const Client& client, SaveStageOptions o);
// Writes the archived stage back as "suspended".
Result<vandrel::Stage> RestoreStage(const Ctx& ctx, const Client& client, GetStageOptions o);

}  // namespace operations
