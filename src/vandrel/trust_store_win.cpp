#include "vandrel/trust_store.hpp"

namespace vandrel {

// Windows keeps its trusted roots in the system's store, where administrators and group policy
// add an organisation's authority. OpenSSL's default bundle and folder are paths fixed when it was
// built, which mean nothing here and could name a folder that any user may create: never read.
TrustStore SystemTrust() {
  TrustStore system;
  system.systemRoots = true;
  return system;
}

}  // namespace vandrel
