#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewNode.h"

namespace vitrane::ui {

class ContentProvider;
class ViewData;

// The view of a video node, by its kind of video: the plain player (on the node's colour as a
// rounded background), the clip that plays like an animation (starting half a second after it
// appears), or the interstitial copy of the screensaver's video. The file is asked of the content
// provider at every evaluation, so one that arrives later shows at the next.
class VitraneVideoView final : public platform::ui::Component {
public:
    VitraneVideoView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
        std::optional<platform::ui::GeometryProxy> geometry);

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "VitraneVideoView"; }

    const ViewData& data() const { return *data_; }
    const ContentProvider& contentProvider() const { return *contentProvider_; }

    // What a custom-playback video waits between a request to play and playing.
    static constexpr double customPlaybackDelay = 0.5;

private:
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
    std::optional<platform::ui::GeometryProxy> geometry_;
};

} // namespace vitrane::ui
