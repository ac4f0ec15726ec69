#pragma once
// Every tool's row in registration order, as the families register them on a server of the tests'
// own that never serves: no handler runs there, so its runtime is never asked anything.

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "mcp/catalogue.hpp"
#include "mcp/server.hpp"
#include "tool_session.hpp"

namespace mcp_test {

inline std::span<const mcp::CatalogueEntry> Catalogue() {
  static const std::vector<mcp::CatalogueEntry> catalogue = [] {
    mcp::Server unserved("", "");
    return mcp::RegisterTools(unserved, FakeRuntime());
  }();
  return catalogue;
}

inline const mcp::CatalogueEntry* FindCatalogueEntry(std::string_view name) {
  std::span<const mcp::CatalogueEntry> catalogue = Catalogue();
  auto it = std::find_if(catalogue.begin(), catalogue.end(),
                         [&](const mcp::CatalogueEntry& entry) { return entry.name == name; });
  return it == catalogue.end() ? nullptr : &*it;
}

}  // namespace mcp_test
