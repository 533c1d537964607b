#include "viewengine/actions/WindowActionInfo.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/DisplayNames.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::string_view displayName(WindowActionInfo::WindowActionKind kind)
{
    static constexpr std::string_view names[] = {"Present", "Dismiss"};
    return displayNameIn(names, kind);
}

std::string_view notificationName(WindowActionInfo::WindowActionKind kind)
{
    static constexpr std::string_view names[] = {"presentWindow", "dismissWindow"};
    return displayNameIn(names, kind);
}

std::size_t WindowActionInfo::hashValue() const
{
    return hashOf(action, windowDataID);
}

const foundation::coding::RecordCoding<WindowActionInfo>& WindowActionInfo::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<WindowActionInfo> table(
        lenient("action", &WindowActionInfo::action), lenient("windowDataID", &WindowActionInfo::windowDataID));
    return table;
}

} // namespace vitrane::ui
