#include "viewengine/properties/ContentMargin.h"

#include "foundation/coding/Coding.h"
#include "viewengine/actions/PaddingProperty.h"
#include "viewengine/properties/DisplayNames.h"

namespace vitrane::ui {

const ContentMargin& ContentMargin::defaultValue()
{
    static const ContentMargin value;
    return value;
}

platform::ui::EdgeInsets ContentMargin::insets() const
{
    return edgeInsets(margin);
}

std::string_view displayName(ContentMargin::MarginPlacement placement)
{
    static constexpr std::string_view names[] = {"Automatic", "Scroll Content", "Scroll Indicators"};
    return displayNameIn(names, placement);
}

const foundation::coding::RecordCoding<ContentMargin>& ContentMargin::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<ContentMargin> table(
        sparse("margin", &ContentMargin::margin), sparse("placement", &ContentMargin::placement));
    return table;
}

} // namespace vitrane::ui
