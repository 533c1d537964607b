#pragma once

#include <memory>
#include <optional>
#include <string>

#include "viewengine/graphics/GraphicNodeView.h"

namespace vitrane::ui {

// The view of a video node, by its kind of video: the plain player (on the node's colour as a
// rounded background), the clip that plays like an animation (starting half a second after it
// appears), or the interstitial copy of the screensaver's video. The file is asked of the content
// provider at every evaluation, so one that arrives later shows at the next.
class VitraneVideoView final : public GraphicNodeView {
public:
    using GraphicNodeView::GraphicNodeView;

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "VitraneVideoView"; }

    // What a custom-playback video waits between a request to play and playing.
    static constexpr double customPlaybackDelay = 0.5;
};

} // namespace vitrane::ui
