#include "viewengine/media/InterstitialVideoView.h"

#include <utility>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/media/PlayerViews.h"
#include "viewengine/media/SyncedQueuePlayer.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::ui {

std::shared_ptr<InterstitialPlayerModel> InterstitialPlayerModel::make(std::shared_ptr<QueuePlayer> player)
{
    std::shared_ptr<InterstitialPlayerModel> model(new InterstitialPlayerModel());
    if (player)
        model->player_ = SyncedQueuePlayer::make({}, std::move(player));
    std::weak_ptr<InterstitialPlayerModel> weak = model;
    auto& center = platform::NotificationCenter::defaultCenter();
    center
        .observe(SyncedQueuePlayer::shouldSynchronizeWithScreenSaverNotification(), {}, platform::DispatchQueue::main(),
            [weak](const platform::Notification& notification) {
                auto self = weak.lock();
                const auto* announcing = notification.object.get<SyncedQueuePlayer>();
                if (!self || !self->player_ || !announcing || announcing == self->player_.get())
                    return;
                self->player_->synchronize(*announcing);
                // Following may start the copy; the page may not allow any video to start.
                if (self->isPlaybackDisabled && self->isPlaybackDisabled())
                    self->player_->pause();
                if (const auto* videos = notification.value<std::vector<AttractLoopVideo>>("videos"))
                    self->player_->replaceVideos(*videos);
            })
        .store(model->cancellables_);
    center
        .observe(SyncedQueuePlayer::setOpacityNotification(), {}, platform::DispatchQueue::main(),
            [weak](const platform::Notification& notification) {
                auto self = weak.lock();
                if (const auto* opacity = notification.object.get<double>(); self && opacity)
                    self->opacity.set(*opacity);
            })
        .store(model->cancellables_);
    return model;
}

InterstitialVideoView::InterstitialVideoView(
    std::shared_ptr<ViewData> viewData, std::shared_ptr<CompositeSettings> settings)
    : viewData_(std::move(viewData))
    , settings_(std::move(settings))
{
}

namespace {

struct InterstitialState {
    std::shared_ptr<InterstitialPlayerModel> model;
};

} // namespace

platform::ui::View InterstitialVideoView::body(platform::ui::BodyContext& context) const
{
    const auto kept = *context.state<std::shared_ptr<InterstitialState>>(std::make_shared<InterstitialState>());
    if (!kept->model)
        kept->model = InterstitialPlayerModel::make(context.environment<QueuePlayerFactoryKey>()());
    const auto& model = *kept->model;
    kept->model->isPlaybackDisabled = [settings = settings_] { return settings && settings->disableVideoPlayback; };
    context.dependOn(model.opacity);
    const auto player = model.player() ? model.player()->sharedPlayer() : nullptr;
    return platform::ui::makeView<PlayerContainerView>(player, VideoLayout::fill).opacity(*model.opacity);
}

} // namespace vitrane::ui
