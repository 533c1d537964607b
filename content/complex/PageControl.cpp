#include "content/complex/PageControl.h"

#include <utility>
#include <vector>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"

namespace vitrane::core {

using platform::ui::View;

PageControl::PageControl(std::int64_t numberOfPages, platform::ui::Binding<std::int64_t> currentIndex)
    : numberOfPages_(numberOfPages)
    , currentIndex_(std::move(currentIndex))
{
}

std::string PageControl::arguments() const
{
    return "pages: " + std::to_string(numberOfPages_) + ", current: " + std::to_string(currentIndex_.get());
}

View PageControl::body(platform::ui::BodyContext&) const
{
    const auto current = currentIndex_.get();
    std::vector<std::pair<platform::ui::ViewId, View>> dots;
    for (std::int64_t page = 0; page < numberOfPages_; ++page) {
        dots.emplace_back(platform::ui::ViewId(std::to_string(page)),
            platform::ui::ShapeView(platform::ui::Shape::circle())
                .fill(page == current ? currentDotColor : otherDotColor)
                .frame(dotSize, dotSize, platform::ui::Alignment::center()));
    }
    return platform::ui::HStack(
        platform::ui::VerticalAlignment::center, std::nullopt, {platform::ui::ForEach(std::move(dots))})
        .padding(padding)
        .padding(platform::ui::EdgeSet::of(platform::ui::Edge::bottom), extraBottomPadding);
}

} // namespace vitrane::core
