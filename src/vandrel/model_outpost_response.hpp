#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// An outpost a stage can be linked to; only the exact status "available" allows the link.
#define VANDREL_OUTPOST_RESPONSE_FIELDS(REQ, OPT)         \
  REQ(Name, "name", std::string)                          \
  REQ(Uri, "uri", std::string)                            \
  OPT(Description, "description", std::string)            \
  REQ(Status, "status", std::string)                      \
  OPT(Project, "project", std::string)                    \
  OPT(Stage, "stage", std::string)                        \
  OPT(LastPing, "last_ping", Timestamp)                   \
  OPT(UpgradeAvailable, "upgrade_available", std::string)
VANDREL_RECORD(OutpostResponse, VANDREL_OUTPOST_RESPONSE_FIELDS)

}  // namespace vandrel
