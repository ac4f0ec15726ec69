#pragma once

#include "vandrel/model_ingress_component_configuration.hpp"
#include "vandrel/record.hpp"

namespace vandrel {

// One exposed component and its ingress entries.
#define VANDREL_INGRESS_COMPONENT_FIELDS(REQ, OPT)                 \
  OPT(Name, "name", std::string)                                   \
  OPT(Ingresses, "ingresses", List<IngressComponentConfiguration>)
VANDREL_RECORD(IngressComponent, VANDREL_INGRESS_COMPONENT_FIELDS)

}  // namespace vandrel
