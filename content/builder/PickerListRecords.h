#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/coding/Codable.h"

// The server's answers to the lists of the builder's pickers that hold no record of the program:
// ZMM device type names and hero products (the projects are ServerQuelmProject.h).
namespace vitrane::core {

// The server's ZMM device type names.
struct ServerZMMDeviceTypes {
    std::vector<std::string> zmmDeviceType;

    bool operator==(const ServerZMMDeviceTypes&) const = default;

    static const foundation::coding::RecordCoding<ServerZMMDeviceTypes>& coding();
};

// One entry of a hero-product list. Every key is read on its own: a missing or unusable title
// reads as "", an unusable code as absent; only a value that is not an object fails.
struct ServerSupportedHeroProduct {
    std::string title;
    std::optional<std::string> customClassCode;
    std::optional<std::string> customSubClassCode;
    std::optional<std::string> customPPNCode;

    bool operator==(const ServerSupportedHeroProduct&) const = default;

    static const foundation::coding::RecordCoding<ServerSupportedHeroProduct>& coding();
};

} // namespace vitrane::core
