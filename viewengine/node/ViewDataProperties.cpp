#include "viewengine/node/ViewData.h"

#include "viewengine/node/ViewDataStorage.h"

// The readers, writers and in-place changes of the published properties, one set per row of
// the property table. Their publishers are made in ViewDataPublishers.cpp: the two halves
// instantiate different templates for every value type, and compile in parallel.

namespace vitrane::ui {

#define VITRANE_NODE_PROPERTY(number, Type, name, Name, key, ...)                                                      \
    NodeRead<Type> ViewData::name() const                                                                              \
    {                                                                                                                  \
        return read<Type>(PublishedProperty::name, detail::defaults().name);                                           \
    }                                                                                                                  \
    void ViewData::set##Name(Type value)                                                                               \
    {                                                                                                                  \
        write<Type>(PublishedProperty::name, std::move(value), detail::defaults().name);                               \
    }                                                                                                                  \
    void ViewData::modify##Name##In(void* context, void (*change)(void*, Type&))                                       \
    {                                                                                                                  \
        modify<Type>(PublishedProperty::name, detail::defaults().name, context, change);                               \
    }
#include "viewengine/node/ViewDataProperties.inc"

} // namespace vitrane::ui
