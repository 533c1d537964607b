#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"

namespace vitrane::ui {

class CompositeSettings;
class QueuePlayer;
class SyncedQueuePlayer;
class ViewData;

// The player of an interstitial video: empty until a synchronised player announces itself, then
// continuing that player's playback with its list; drawn at the opacity players ask for. Both
// announcements are handled on the main queue while the model lives.
class InterstitialPlayerModel : public platform::ObservableObject {
public:
    // A null player (no GStreamer) gives a model that shows nothing.
    static std::shared_ptr<InterstitialPlayerModel> make(std::shared_ptr<QueuePlayer> player);

    // Null only when the model was made without a player.
    const std::shared_ptr<SyncedQueuePlayer>& player() const { return player_; }
    platform::Published<double> opacity{this, 1.0};
    // Asked before following an announcement: while it says true the copy keeps still.
    std::function<bool()> isPlaybackDisabled;

private:
    InterstitialPlayerModel() = default;

    std::shared_ptr<SyncedQueuePlayer> player_;
    platform::Cancellables cancellables_;
};

// The page's copy of the screensaver's video: the model's player covering the view, at the
// model's opacity. The model is made once per view identity.
class InterstitialVideoView final : public platform::ui::Component {
public:
    InterstitialVideoView(std::shared_ptr<ViewData> viewData, std::shared_ptr<CompositeSettings> settings);

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "InterstitialVideoView"; }

private:
    std::shared_ptr<ViewData> viewData_;
    std::shared_ptr<CompositeSettings> settings_;
};

} // namespace vitrane::ui
