#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

ContentProvider::~ContentProvider() = default;

bool isCollectionBindingIdentifier(std::string_view bindingIdentifier)
{
    return bindingIdentifier.find(".collection.") != std::string_view::npos;
}

} // namespace vitrane::ui
