#include "viewengine/node/ViewData.h"

#include "viewengine/node/ViewDataStorage.h"

// The publishers of the published properties, one per row of the property table.

namespace vitrane::ui {

#define VITRANE_NODE_PROPERTY(number, Type, name, Name, key, ...)                                                      \
    NodePropertyPublisher<Type> ViewData::name##Publisher() const                                                      \
    {                                                                                                                  \
        return publisher<Type>(PublishedProperty::name, &ViewData::name);                                              \
    }
#include "viewengine/node/ViewDataProperties.inc"

} // namespace vitrane::ui
