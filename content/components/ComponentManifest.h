#pragma once

#include <string>

#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"

namespace vitrane::core {

// "manifest.json" of a component folder. "componentVersion" 3 marks the old local data record;
// writing always sets 6.
struct ComponentManifest {
    static constexpr const char* defaultPropertiesFileName = "properties.json";

    int version = 1;
    int componentVersion = 6;
    foundation::UUID identifier = foundation::UUID::random();
    // The name of the properties file as the manifest gives it.
    std::string componentProperties = defaultPropertiesFileName;

    // The properties file to read: the manifest's name when it is a plain file name, else
    // "properties.json" (a downloaded manifest must not name a path out of its folder).
    std::string propertiesFileName() const;

    bool operator==(const ComponentManifest&) const = default;

    // "version" and "componentProperties" optional (1 and "properties.json" when absent or null);
    // "componentVersion" and "identifier" required.
    static const foundation::coding::RecordCoding<ComponentManifest>& coding();
};

} // namespace vitrane::core
