#include "viewengine/layout/DynamicStacks.h"

#include <memory>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Appearance.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"

namespace vitrane::ui {

using platform::ui::ContentSizeCategory;
using platform::ui::HorizontalAlignment;
using platform::ui::VerticalAlignment;
using platform::ui::View;

namespace {

using Content = std::function<std::vector<View>()>;

std::vector<View> childrenOf(const Content& content)
{
    return content ? content() : std::vector<View>{};
}

HorizontalAlignment verticalStackAlignment(VerticalAlignment alignment)
{
    switch (alignment) {
    case VerticalAlignment::top:
        return HorizontalAlignment::leading;
    case VerticalAlignment::bottom:
        return HorizontalAlignment::trailing;
    default:
        return HorizontalAlignment::center;
    }
}

// Reads the reader's text size, so it is laid out again when that changes.
class DynamicHStackView final : public platform::ui::Component {
public:
    DynamicHStackView(VerticalAlignment alignment, std::optional<double> spacing, bool isLazy,
        std::optional<ContentSizeCategory> threshold, Content content)
        : alignment_(alignment)
        , spacing_(spacing)
        , isLazy_(isLazy)
        , threshold_(threshold)
        , content_(std::move(content))
    {
    }

    View body(platform::ui::BodyContext& context) const override
    {
        const auto sizeCategory = context.environment<platform::ui::SizeCategoryKey>();
        if (threshold_ && sizeCategory > *threshold_)
            return DynamicVStack(verticalStackAlignment(alignment_), spacing_, isLazy_, content_);
        if (isLazy_)
            return platform::ui::LazyHStack(alignment_, spacing_, {}, childrenOf(content_));
        return platform::ui::HStack(alignment_, spacing_, childrenOf(content_));
    }
    std::string name() const override { return "DynamicHStack"; }

private:
    VerticalAlignment alignment_;
    std::optional<double> spacing_;
    bool isLazy_;
    std::optional<ContentSizeCategory> threshold_;
    Content content_;
};

} // namespace

View eraseToAnyView(View view)
{
    return platform::ui::AnyView(std::move(view));
}

View DynamicVStack(HorizontalAlignment alignment, std::optional<double> spacing, bool isLazy, Content content,
    platform::ui::PinnedViews pinnedViews)
{
    if (isLazy)
        return platform::ui::LazyVStack(alignment, spacing, pinnedViews, childrenOf(content));
    return platform::ui::VStack(alignment, spacing, childrenOf(content));
}

View DynamicHStack(VerticalAlignment alignment, std::optional<double> spacing, bool isLazy,
    std::optional<ContentSizeCategory> layoutVerticallyForSizeCategoryLargerThan, Content content)
{
    return platform::ui::makeView<DynamicHStackView>(
        alignment, spacing, isLazy, layoutVerticallyForSizeCategoryLargerThan, std::move(content));
}

} // namespace vitrane::ui
