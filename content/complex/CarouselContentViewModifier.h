#pragma once

#include <functional>
#include <memory>
#include <string>

#include "content/complex/CarouselData.h"
#include "platform/ui/description/Binding.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/graphics/Alignment.h"
#include "platform/ui/graphics/Geometry.h"

namespace vitrane::ui {
class ContentProvider;
}

namespace vitrane::core {

// The corner radius and frame of one carousel item. The frame follows the wide state and the
// full-screen style: a wide item of a landscape modal lies on its side (width and height swapped)
// and a wide zoomed item has square corners. Style and radius are resolved through the
// settings' variations on every use.
struct CarouselContentViewModifier {
    platform::ui::Binding<bool> isWide;
    CarouselData carouselData;
    double contentWidth = 0;
    // The size of the carousel's paging area.
    platform::ui::Size proxy;
    std::shared_ptr<const ui::ContentProvider> contentProvider;

    double cornerRadius() const;
    platform::ui::Size frameSize() const;
    platform::ui::View body(const platform::ui::View& content) const;
};

// Shows the content, or, while presented, the destination centred on a white 375 x 812 backdrop
// instead (the content is then not built). It slides in from and out to the bottom edge.
class ModalTransition final : public platform::ui::Component {
public:
    static constexpr double width = 375;
    static constexpr double height = 812;

    ModalTransition(platform::ui::Binding<bool> isPresented, std::function<platform::ui::View()> content,
        std::function<platform::ui::View()> destination);

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "ModalTransition"; }

private:
    platform::ui::Binding<bool> isPresented_;
    std::function<platform::ui::View()> content_;
    std::function<platform::ui::View()> destination_;
};

// Puts a view into a ModalTransition as its content.
struct FullScreenModalViewModifier {
    platform::ui::Binding<bool> isPresented;
    std::function<platform::ui::View()> destination;

    platform::ui::View body(const platform::ui::View& content) const;
};

platform::ui::View fullScreenModal(const platform::ui::View& view, platform::ui::Binding<bool> isPresented,
    std::function<platform::ui::View()> destination);

// Draws a view turned by `degrees` about `anchor`; its layout frame stays where it was.
struct RotateTransitionModifier {
    double degrees = 0;
    platform::ui::UnitPoint anchor = platform::ui::UnitPoint::center();

    double radians() const { return degrees * 0.017453292519943295; }
    platform::ui::View body(const platform::ui::View& content) const;
};

} // namespace vitrane::core
