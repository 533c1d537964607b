#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/reactive/ObservableObject.h"
#include "platform/ui/description/Binding.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"
#include "viewengine/media/QueuePlayer.h"
#include "viewengine/media/VideoHostQueuePlayer.h"
#include "viewengine/properties/VideoLayout.h"

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

// How the video views make their players: the video host unless a view above says otherwise
// (tests put a fake there). May give null (no GStreamer): the views then show no picture.
struct QueuePlayerFactoryKey {
    using Value = std::function<std::shared_ptr<QueuePlayer>()>;
    static constexpr const char* name = "queuePlayerFactory";
    static Value defaultValue() { return makeVideoHostQueuePlayer; }
};

// A player's picture, filling the view it is given: `fill` covers it (cropped), `fit` shows all
// of the picture (letterboxed). A player without a picture of its own (none, or not the video
// host) shows nothing.
class PlayerContainerView final : public platform::ui::Component {
public:
    PlayerContainerView(std::shared_ptr<QueuePlayer> player, VideoLayout layout);

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "PlayerContainerView"; }
    std::string arguments() const override;

private:
    std::shared_ptr<QueuePlayer> player_;
    VideoLayout layout_;
};

// The player behind a clip that plays like an animation. Setting `isPlaying` acts every time:
// true plays (after `delay`, from the start when the clip is at its start or end), false pauses.
// The end of its own item (the one last loaded) runs the end-of-item handler.
class PlayerViewModel : public platform::ObservableObject, public std::enable_shared_from_this<PlayerViewModel> {
public:
    static std::shared_ptr<PlayerViewModel> make(std::shared_ptr<QueuePlayer> player);

    // Null when no player could be made.
    const std::shared_ptr<QueuePlayer>& player() const { return player_; }
    double delay = 0;
    platform::Published<bool> isPlaying{this, false};
    void setIsPlaying(bool playing);

    void play();
    // Replaces the player's item by one of the file; nothing without one.
    void load(const std::optional<std::string>& url);
    // Restarts the current item at each of its ends, as long as the model lives.
    void loopAtEnd();
    // Run at each end of the loaded item.
    std::function<void()> endOfItemHandler;

private:
    explicit PlayerViewModel(std::shared_ptr<QueuePlayer> player);

    std::shared_ptr<QueuePlayer> player_;
    platform::AnyCancellable endOfItemObservation_;
    platform::AnyCancellable loopObservation_;
};

// A clip without controls that behaves like an animation: it may start by itself a moment after
// it first appears, loop, pause and resume on a tap, follow the play and pause requests the page
// publishes for the node, and run the node's end actions whenever it has played to its end. While
// the page disables video playback nothing starts it, and its first appearance shows the first
// frame paused.
class AnimatableVideoView final : public platform::ui::Component {
public:
    AnimatableVideoView(std::shared_ptr<ViewData> data, std::shared_ptr<CompositeSettings> settings,
        std::shared_ptr<ContentProvider> contentProvider, std::optional<std::string> url, double delay);

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "AnimatableVideoView"; }
    std::string arguments() const override;

    const ViewData& data() const { return *data_; }
    const ContentProvider& contentProvider() const { return *contentProvider_; }

private:
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<CompositeSettings> settings_;
    std::shared_ptr<ContentProvider> contentProvider_;
    std::optional<std::string> url_;
    double delay_;
};

// The plain video: the player's picture with a control bar (play or pause, position), playing
// while it is shown; a tap toggles playback. Without a file, a "film" placeholder.
class VideoView final : public platform::ui::Component {
public:
    VideoView(std::optional<std::string> url, platform::ui::Binding<bool> isPlaying,
        std::shared_ptr<CompositeSettings> settings);

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "VideoView"; }
    std::string arguments() const override;

private:
    std::optional<std::string> url_;
    platform::ui::Binding<bool> isPlaying_;
    std::shared_ptr<CompositeSettings> settings_;
};

// The position of a player as the control bar writes it: "m:ss / m:ss" (the length once known).
std::string playbackPositionText(MediaTime current, MediaTime duration);

} // namespace vitrane::ui
