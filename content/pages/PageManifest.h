#pragma once

#include <string>

#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"

namespace vitrane::core {

// "manifest.json" of a page folder, written compact with its keys unsorted. "pageVersion" 3 marks
// the old form that keeps the tree inside the local data; writing always sets 7.
struct PageManifest {
    static constexpr const char* defaultPropertiesFileName = "properties.json";

    int version = 1;
    int pageVersion = 7;
    foundation::UUID identifier = foundation::UUID::random();
    // The name of the properties file as the manifest gives it.
    std::string pageProperties = defaultPropertiesFileName;

    // The properties file to read: the manifest's name when it is a plain file name, else
    // "properties.json" (a downloaded manifest must not name a path out of its folder).
    std::string propertiesFileName() const;

    bool operator==(const PageManifest&) const = default;

    // "version" and "pageProperties" optional (1 and "properties.json" when absent or null);
    // "pageVersion" and "identifier" required.
    static const foundation::coding::RecordCoding<PageManifest>& coding();
};

} // namespace vitrane::core
