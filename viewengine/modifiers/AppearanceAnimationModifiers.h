#pragma once

#include <memory>

#include "platform/ui/graphics/Animation.h"
#include "viewengine/modifiers/QVModifier.h"
#include "viewengine/properties/AnimationInfo.h"

namespace vitrane::ui {

// An entrance for a node whose animation info asks for one: the view first shows a starting look
// (the info's offset, opacity and scale) and then animates to its resting look (the node's own
// offset, opacity and scale, with its state property). The chain's offset, opacity and scale
// modifiers stand aside for such nodes, so this is where the node gets them. A node that does
// not ask for this kind of entrance (or turns it off while an assistive technology runs) keeps
// its content unchanged.
class AppearanceAnimationModifier : public QVModifierWithSettings {
public:
    bool accessibilityEnabled() const { return accessibilityEnabled_; }
    // Whether the node asks for this kind of entrance now.
    bool shouldAnimate() const;
    bool isApplicable() const override { return shouldAnimate(); }

    // The content at rest (`viewHasAppeared`) or at the start of the entrance: offset, then
    // opacity, then scale about the node's anchor.
    platform::ui::View look(const platform::ui::View& content, bool viewHasAppeared) const;
    // The curve of the entrance: the node's entrance animation, the standard one when it names none.
    platform::ui::Animation appearAnimation() const;

protected:
    AppearanceAnimationModifier(AnimationInfo::AnimateOnAppearType type, bool accessibilityEnabled,
        std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
        std::shared_ptr<ContentProvider> contentProvider);

private:
    AnimationInfo::AnimateOnAppearType type_;
    bool accessibilityEnabled_;
};

// Animates the view in each time it comes on show; once only when the node says so, later
// appearances then show the resting look at once.
class AnimateOnViewLoadModifier final : public AppearanceAnimationModifier {
public:
    AnimateOnViewLoadModifier(bool accessibilityEnabled, std::shared_ptr<CompositeSettings> settings,
        std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    platform::ui::View body(const platform::ui::View& content) const override;
};

// Animates the view in when, measured in the window, its top comes up to within a band just
// below the node's threshold; a view first seen further down rests at once. In the interactive
// form the view's opacity follows its height in the window instead (no offset, no scale).
class AnimateOnScrollModifier final : public AppearanceAnimationModifier {
public:
    AnimateOnScrollModifier(bool accessibilityEnabled, std::shared_ptr<CompositeSettings> settings,
        std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    platform::ui::View body(const platform::ui::View& content) const override;

    // The opacity of the interactive form for a view whose top is at `minY` with the threshold:
    // rising from 0 at the window's top to 1 at the threshold, 1 from twice the threshold on;
    // always within 0 and 1, and 1 for a negative threshold.
    static double interactiveOpacity(double minY, double threshold);
};

// The entrance the node's stored animation info chooses (the scroll form for "Scroll From
// Bottom", the view-load form otherwise), applied to the content; the content as it is when the
// node asks for none. `accessibilityEnabled` and `settings` come from the view's environment.
platform::ui::View appearanceAnimation(const platform::ui::View& content, bool accessibilityEnabled,
    std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider);

} // namespace vitrane::ui
