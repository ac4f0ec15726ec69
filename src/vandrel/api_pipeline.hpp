#pragma once
// The operations under "/pipeline": projects and everything that belongs to them.

#include "vandrel/api_request.hpp"

namespace vandrel {

class PipelineAPIService : public service {
 public:
  static constexpr std::string_view kTypeName = "PipelineAPIService";
};

}  // namespace vandrel
