#include "viewengine/actions/ContentAction.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/DisplayNames.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::string_view displayName(ContentAction::ActionType type)
{
    static constexpr std::string_view names[]
        = {"Set Environment Value", "Set Default Environment Value", "Clear Environment Value"};
    return displayNameIn(names, type);
}

std::size_t ContentAction::hashValue() const
{
    return hashOf(type, contentType, propertyName, propertyBinding, propertyBindingType, collectionBindings,
        shouldNotifySubscribers);
}

const foundation::coding::RecordCoding<ContentAction>& ContentAction::coding()
{
    using namespace foundation::coding;
    using C = ContentAction;
    static const RecordCoding<C> table(sparse("type", &C::type), sparse("contentType", &C::contentType),
        sparse("propertyName", &C::propertyName), sparse("propertyBinding", &C::propertyBinding),
        sparse("propertyBindingType", &C::propertyBindingType), sparse("collectionBindings", &C::collectionBindings),
        sparse("shouldNotifySubscribers", &C::shouldNotifySubscribers));
    return table;
}

} // namespace vitrane::ui
