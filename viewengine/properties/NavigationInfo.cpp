#include "viewengine/properties/NavigationInfo.h"

#include "foundation/coding/Coding.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/DisplayNames.h"
#include "viewengine/properties/Hasher.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

std::string_view displayName(NavigationBarBackgroundVisibility visibility)
{
    static constexpr std::string_view names[] = {"Automatic", "Visible", "Hidden"};
    return displayNameIn(names, visibility);
}

std::string NavigationInfo::title(const ContentProvider& contentProvider) const
{
    if (titleBindingIdentifier.empty())
        return {};
    return contentProvider.text(titleBindingIdentifier, ViewData::defaultNode(), StateProperties{});
}

std::size_t NavigationInfo::hashValue() const
{
    return hashOf(barBackButtonHidden, barHidden, barTitleDisplayMode, titleBindingIdentifier, viewStyle,
        barBackgroundVisibility);
}

const foundation::coding::RecordCoding<NavigationInfo>& NavigationInfo::coding()
{
    using namespace foundation::coding;
    using N = NavigationInfo;
    static const RecordCoding<N> table(lenient("barBackButtonHidden", &N::barBackButtonHidden),
        lenient("barHidden", &N::barHidden), lenient("barTitleDisplayMode", &N::barTitleDisplayMode),
        lenient("titleBindingIdentifier", &N::titleBindingIdentifier), lenient("viewStyle", &N::viewStyle),
        lenient("barBackgroundVisibility", &N::barBackgroundVisibility));
    return table;
}

} // namespace vitrane::ui
