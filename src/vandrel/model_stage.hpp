/*
 * Declares Stage from a single field table, from which the members, accessors and visitors are all
 * generated.
 */
#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// One stage (deployment environment) of a project.
#define VANDREL_STAGE_FIELDS(REQ, OPT)          \
  REQ(Type, "type", std::string)                \
  REQ(Name, "name", std::string)                \
  OPT(OutpostUri, "outpost_uri", std::string)   \
  REQ(Status, "status", std::string)            \
  OPT(DisplayName, "display_name", std::string) \
  OPT(DeletionDue, "deletion_due", Timestamp)
// Row order in the table fixes the order of VisitFields and ToFieldTree.
VANDREL_RECORD(Stage, VANDREL_STAGE_FIELDS)

}  // namespace vandrel
