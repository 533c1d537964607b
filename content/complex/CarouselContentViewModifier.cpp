#include "content/complex/CarouselContentViewModifier.h"

#include <utility>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Transition.h"
#include "viewengine/node/Variation.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::core {

using platform::ui::View;

namespace {

bool resolvesToLandscapeModal(const CarouselData& data, const ui::ContentProvider& provider)
{
    return ui::resolvedValue(
        data, [](const CarouselData& d) { return isLandscapeModal(d.fullScreenStyle); }, provider);
}

} // namespace

double CarouselContentViewModifier::cornerRadius() const
{
    const auto& provider = *contentProvider;
    // A wide zoomed item fills the area edge to edge.
    if (isWide.get() && !resolvesToLandscapeModal(carouselData, provider))
        return 0;
    return ui::resolvedValue(carouselData, &CarouselData::itemCornerRadius, provider);
}

platform::ui::Size CarouselContentViewModifier::frameSize() const
{
    const auto& provider = *contentProvider;
    const bool wide = isWide.get();
    const double width = wide && resolvesToLandscapeModal(carouselData, provider) ? proxy.height : contentWidth;
    const double height = wide && resolvesToLandscapeModal(carouselData, provider) ? contentWidth : proxy.height;
    return {width, height};
}

View CarouselContentViewModifier::body(const View& content) const
{
    const auto size = frameSize();
    return content.clipShape(platform::ui::Shape::roundedRectangle(cornerRadius()), false, true)
        .frame(size.width, size.height, platform::ui::Alignment::leading());
}

ModalTransition::ModalTransition(
    platform::ui::Binding<bool> isPresented, std::function<View()> content, std::function<View()> destination)
    : isPresented_(std::move(isPresented))
    , content_(std::move(content))
    , destination_(std::move(destination))
{
}

View ModalTransition::body(platform::ui::BodyContext&) const
{
    std::vector<View> layers;
    if (isPresented_.get()) {
        layers.push_back(View(platform::ui::Color::white())
                             .ignoresSafeArea()
                             .frame(width, height, platform::ui::Alignment::center()));
        layers.push_back(destination_().frame(width, height, platform::ui::Alignment::center()));
    } else {
        layers.push_back(content_());
    }
    return platform::ui::ZStack(platform::ui::Alignment::center(), std::move(layers))
        .transition(platform::ui::Transition::move(platform::ui::Edge::bottom));
}

View FullScreenModalViewModifier::body(const View& content) const
{
    return platform::ui::makeView<ModalTransition>(
        isPresented, [content] { return content; }, destination);
}

View fullScreenModal(const View& view, platform::ui::Binding<bool> isPresented, std::function<View()> destination)
{
    return FullScreenModalViewModifier{std::move(isPresented), std::move(destination)}.body(view);
}

View RotateTransitionModifier::body(const View& content) const
{
    return content.rotationEffect(platform::ui::Angle::fromRadians(radians()), anchor);
}

} // namespace vitrane::core
