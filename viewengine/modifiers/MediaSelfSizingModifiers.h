#pragma once

#include <memory>

#include "viewengine/modifiers/QVModifier.h"

namespace platform::media {
class CurrentItemVideoSize;
}

// Self-sizing nodes are laid out at the natural size of their media divided by their asset scale
// factor (3 unless the node sets one greater than 0), centred; one point square while that size
// is not known. Nodes that are not self-sizing are left as they are. Applied by the image and
// video views, outside the chain.

namespace vitrane::ui {

// Sizes an image node by the size of its bound image, which the content provider tells (with
// the state properties of the page settings in the view's environment).
class ImageSelfSizingModifier final : public QVModifier {
public:
    using QVModifier::QVModifier;

    platform::ui::View body(const platform::ui::View& content) const override;
};

// Sizes a video node by the natural size of its player's current video; while the player has no
// item, or its item no known video track, by the node's width and height.
class VideoSelfSizingModifier final : public QVModifier {
public:
    // A null player counts as one without an item.
    VideoSelfSizingModifier(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
        std::shared_ptr<const platform::media::CurrentItemVideoSize> player);

    platform::ui::View body(const platform::ui::View& content) const override;

private:
    std::shared_ptr<const platform::media::CurrentItemVideoSize> player_;
};

} // namespace vitrane::ui
