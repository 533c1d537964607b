#include "viewengine/media/VitraneVideoView.h"

#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/media/InterstitialVideoView.h"
#include "viewengine/media/PlayerViews.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataLayout.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

platform::ui::View VitraneVideoView::body(platform::ui::BodyContext& context) const
{
    const auto settings = observe(context);
    const auto isPlaying = context.state<bool>(false);
    const StateProperties noStateProperties;
    const auto& stateProperties = settings ? settings->stateProperties : noStateProperties;

    const auto videoURL = [&]() -> std::optional<std::string> {
        const auto file = contentProvider_->video(resolvedValue(*this, &ViewData::content), *data_, stateProperties);
        return file ? std::optional<std::string>(file->string()) : std::nullopt;
    };

    platform::ui::View content;
    switch (resolvedValue(*this, &ViewData::videoType)) {
    case VideoType::regular: {
        content = platform::ui::makeView<VideoView>(videoURL(), isPlaying.binding(), settings);
        // The node's own colour, whatever its variations say.
        if (const auto color = data_->color().color(*contentProvider_, environmentAppearance(context))) {
            const double radius = effectiveCornerRadius(*data_, stateProperties, *contentProvider_);
            content = content.background(platform::ui::View(*color).clipShape(
                platform::ui::Shape::roundedRectangle(radius, platform::ui::RoundedCornerStyle::continuous)));
        }
        break;
    }
    case VideoType::customPlayback:
        content = platform::ui::makeView<AnimatableVideoView>(
            data_, settings, contentProvider_, videoURL(), customPlaybackDelay);
        break;
    case VideoType::interstitial:
        content = platform::ui::makeView<InterstitialVideoView>(data_, settings);
        break;
    }
    return withCommonBehaviour(content, settings);
}

} // namespace vitrane::ui
