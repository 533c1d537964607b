#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls/Button.h"
#include "viewengine/modifiers/QVModifier.h"

namespace vitrane::ui {

// A label that shrinks (or grows) to `scale` while its button is pressed. With a positive
// `delayBetweenStateChange` a press eases out to the pressed size over that many seconds, and a
// release keeps the pressed size that long before easing back over the same time; otherwise
// both changes take the standard ease-out curve at once.
class ScalingButtonStyle final : public platform::ui::ButtonStyle {
public:
    ScalingButtonStyle(double scale, double delayBetweenStateChange);

    double scale() const { return scale_; }
    double delayBetweenStateChange() const { return delayBetweenStateChange_; }

    platform::ui::View makeBody(
        const platform::ui::ButtonStyleConfiguration& configuration, platform::ui::BodyContext& context) const override;
    std::string name() const override { return "ScalingButtonStyle"; }

private:
    double scale_;
    double delayBetweenStateChange_;
};

// A label always drawn at one opacity, with no pressed look.
class QVDefaultButtonStyle final : public platform::ui::ButtonStyle {
public:
    explicit QVDefaultButtonStyle(double opacity);

    double opacity() const { return opacity_; }

    platform::ui::View makeBody(
        const platform::ui::ButtonStyleConfiguration& configuration, platform::ui::BodyContext& context) const override;
    std::string name() const override { return "QVDefaultButtonStyle"; }

private:
    double opacity_;
};

// Draws the buttons of a node's view in the look its data chooses: the platform look its button
// style names exactly, else the feedback of its press style (plain, scaling by its press scale,
// or its own opacity without a pressed look). Chosen again whenever the node changes.
class ButtonStyleForDataModifier final : public QVModifier {
public:
    ButtonStyleForDataModifier(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    // The look for the node as it is now.
    std::shared_ptr<const platform::ui::ButtonStyle> buttonStyle() const;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// The view with its buttons drawn in the look the node chooses.
platform::ui::View buttonStyleForDataModifier(
    const platform::ui::View& view, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

} // namespace vitrane::ui
