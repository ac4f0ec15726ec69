#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The public half of the project's SSH key pair; the platform never hands out the private one.
#define VANDREL_PROJECT_SSH_KEY_RESPONSE_FIELDS(REQ, OPT) \
  OPT(PublicKey, "public-key", std::string)               \
  OPT(Fingerprint, "fingerprint", std::string)
VANDREL_RECORD(ProjectSshKeyResponse, VANDREL_PROJECT_SSH_KEY_RESPONSE_FIELDS)

}  // namespace vandrel
