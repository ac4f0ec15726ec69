/*
 * Checks named path values in order and stops at the first one CheckPathValue rejects. One
 * overload passes that error on; the other replaces it with wording of its own.
 */
#include "operations/names.hpp"

#include "vandrel/api_request.hpp"

namespace operations {

vandrel::Error CheckPathNames(std::string_view method, std::initializer_list<PathName> names) {
  for (const PathName& name : names) {
    if (vandrel::Error err = vandrel::CheckPathValue(name.name, std::string(name.value), method)) return err;
  }
  return vandrel::Error();
}

vandrel::Error CheckPathNames(std::initializer_list<PathName> given) {
  for (const PathName& name : given) {
    // The method argument selects the other overload, so this does not call itself.
    if (!CheckPathNames("GET", {name})) continue;
    return vandrel::NewError("Invalid value \"" + std::string(name.value) + "\" for " + std::string(name.name) +
                             ": \".\" and \"..\" are not names");
  }
  return vandrel::Error();
}

}  // namespace operations
