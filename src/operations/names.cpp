#include "operations/names.hpp"

#include "vandrel/api_request.hpp"

namespace operations {

vandrel::Error CheckPathNames(std::string_view method, std::initializer_list<PathName> names) {
  for (const PathName& name : names) {
    if (vandrel::Error err = vandrel::CheckPathValue(name.placeholder, name.value, method)) return err;
  }
  return vandrel::Error();
}

}  // namespace operations
