#include "viewengine/modifiers/MediaSelfSizingModifiers.h"

#include "platform/media/CurrentItemVideoSize.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

using platform::ui::Size;
using platform::ui::View;

namespace {

bool isSelfSizing(const QVModifier& modifier)
{
    return modifier.resolvedValue(&ViewData::isSelfSizing);
}

// The content at the media's size over the node's asset scale factor.
View selfSized(const QVModifier& modifier, const View& content, Size media)
{
    if (!(media.width > 0 && media.height > 0))
        return content.frame(1, 1, platform::ui::Alignment::center());
    double scale = modifier.resolvedValue(&ViewData::selfSizingAssetScaleFactor);
    if (!(scale > 0))
        scale = ViewData::defaultNode().selfSizingAssetScaleFactor();
    return content.frame(media.width / scale, media.height / scale, platform::ui::Alignment::center());
}

} // namespace

View ImageSelfSizingModifier::body(const View& content) const
{
    if (!isSelfSizing(*this))
        return content;
    // The page settings come from the environment, which only a view's body can read.
    return modifierView(
        "ImageSelfSizingModifier", content, [modifier = *this](platform::ui::BodyContext& context, const View& inner) {
            static const StateProperties noStateProperties;
            const auto settings = context.environment<CompositeSettingsKey>();
            const Size media = modifier.contentProvider().imageSize(modifier.resolvedValue(&ViewData::content),
                modifier.data(), settings ? settings->stateProperties : noStateProperties);
            return selfSized(modifier, inner, media);
        });
}

VideoSelfSizingModifier::VideoSelfSizingModifier(std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider,
    std::shared_ptr<const platform::media::CurrentItemVideoSize> player)
    : QVModifier(std::move(data), std::move(contentProvider))
    , player_(std::move(player))
{
}

View VideoSelfSizingModifier::body(const View& content) const
{
    if (!isSelfSizing(*this))
        return content;
    const auto video = player_ ? player_->currentItemVideoSize() : std::nullopt;
    const Size media = video ? *video : Size{resolvedValue(&ViewData::width), resolvedValue(&ViewData::height)};
    return selfSized(*this, content, media);
}

} // namespace vitrane::ui
