#include "content/pages/PageManifest.h"

#include "content/records/FolderManifestCoding.h"

namespace vitrane::core {

std::string PageManifest::propertiesFileName() const
{
    return plainPropertiesFileName(pageProperties, defaultPropertiesFileName);
}

const foundation::coding::RecordCoding<PageManifest>& PageManifest::coding()
{
    static const auto table = folderManifestCoding<PageManifest>(
        "pageVersion", &PageManifest::pageVersion, "pageProperties", &PageManifest::pageProperties);
    return table;
}

} // namespace vitrane::core
