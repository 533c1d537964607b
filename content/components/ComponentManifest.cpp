#include "content/components/ComponentManifest.h"

#include "content/records/FolderManifestCoding.h"

namespace vitrane::core {

std::string ComponentManifest::propertiesFileName() const
{
    return plainPropertiesFileName(componentProperties, defaultPropertiesFileName);
}

const foundation::coding::RecordCoding<ComponentManifest>& ComponentManifest::coding()
{
    static const auto table = folderManifestCoding<ComponentManifest>("componentVersion",
        &ComponentManifest::componentVersion, "componentProperties", &ComponentManifest::componentProperties);
    return table;
}

} // namespace vitrane::core
