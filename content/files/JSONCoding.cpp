#include "content/files/JSONCoding.h"

#include "viewengine/node/ViewData.h"

namespace vitrane::core {

foundation::Result<std::shared_ptr<ui::ViewData>, foundation::coding::CodingError> decodeViewDataOnLargeStack(
    std::string_view text)
{
    return ui::ViewData::decodeTree(text);
}

PlatformError notADictionaryError()
{
    return PlatformError::url(PlatformError::cannotParseResponse, "Failed to convert JSON to dictionary");
}

} // namespace vitrane::core
