#include "viewengine/containers/ViewContextAdapter.h"

#include <utility>

namespace vitrane::ui {

ViewContextAdapter::ViewContextAdapter(ViewContext context)
    : context_(this, std::move(context))
{
}

const std::shared_ptr<ViewContextAdapter>& ViewContextAdapter::defaultAdapter()
{
    static const auto adapter = std::make_shared<ViewContextAdapter>(ViewContext::defaultValue());
    return adapter;
}

std::any ViewContextAdapter::anyValue(ViewContextKey key) const
{
    const auto& current = context();
    switch (key) {
    case ViewContextKey::publishedValueName:
        if (!current.publishedValueName.empty())
            return current.publishedValueName;
        break;
    case ViewContextKey::disablePickerOptionCondition:
        if (!(current.disablePickerOptionCondition.condition == CompositeCondition::defaultValue()))
            return current.disablePickerOptionCondition.condition;
        break;
    }
    return {};
}

} // namespace vitrane::ui
