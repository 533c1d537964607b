#pragma once

#include <string>

#include "content/backend/Endpoint.h"

namespace vitrane::core {

// The endpoints of the system data lists the builder's pickers show: projects, the product
// hierarchy of a geography, hero products and ZMM device types.
struct PickerListEndpoints {
    static Endpoint quelmProjects();
    // The hierarchy is sent as one percent-encoded path segment.
    static Endpoint productHierarchy(const std::string& hierarchy);
    static Endpoint supportedProducts();
    static Endpoint allSupportedProducts();
    static Endpoint zmmDeviceTypes();
};

} // namespace vitrane::core
