#include "viewengine/media/PlayerViews.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/media/VideoHost.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/actions/Action.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/modifiers/MediaSelfSizingModifiers.h"
#include "viewengine/modifiers/PublisherReceiver.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::ui {

namespace {

bool playbackDisabled(const std::shared_ptr<CompositeSettings>& settings)
{
    return settings && settings->disableVideoPlayback;
}

// Observes the end of one item on the main queue.
platform::AnyCancellable observeEnd(const QueuePlayerItemPtr& item, std::function<void()> action)
{
    return platform::NotificationCenter::defaultCenter().observe(QueuePlayer::itemDidPlayToEndNotification(),
        platform::AnyObject(item), platform::DispatchQueue::main(),
        [action = std::move(action)](const platform::Notification&) { action(); });
}

std::string clockText(MediaTime time)
{
    const double seconds = time.isValid() ? std::max(0.0, time.seconds()) : 0;
    const auto whole = static_cast<long long>(std::min(seconds, 1e12));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

} // namespace

std::string playbackPositionText(MediaTime current, MediaTime duration)
{
    return clockText(current) + " / " + (duration.isValid() ? clockText(duration) : std::string("--:--"));
}

// MARK: - PlayerContainerView

PlayerContainerView::PlayerContainerView(std::shared_ptr<QueuePlayer> player, VideoLayout layout)
    : player_(std::move(player))
    , layout_(layout)
{
}

std::string PlayerContainerView::arguments() const
{
    return std::string("layout: ") + (layout_ == VideoLayout::fill ? "fill" : "fit");
}

platform::ui::View PlayerContainerView::body(platform::ui::BodyContext&) const
{
    const auto host = player_ ? videoHostOf(*player_) : nullptr;
    if (!host)
        return platform::ui::Color::clear();
    host->setGravity(
        layout_ == VideoLayout::fill ? platform::media::VideoGravity::fill : platform::media::VideoGravity::fit);
    return host->view();
}

// MARK: - PlayerViewModel

PlayerViewModel::PlayerViewModel(std::shared_ptr<QueuePlayer> player)
    : player_(std::move(player))
{
}

std::shared_ptr<PlayerViewModel> PlayerViewModel::make(std::shared_ptr<QueuePlayer> player)
{
    // A single clip rests on its last frame at its end.
    if (player)
        player->setActionAtItemEnd(ActionAtItemEnd::pause);
    return std::shared_ptr<PlayerViewModel>(new PlayerViewModel(std::move(player)));
}

void PlayerViewModel::setIsPlaying(bool playing)
{
    isPlaying.set(playing);
    if (playing)
        play();
    else if (player_)
        player_->pause();
}

void PlayerViewModel::play()
{
    if (!player_)
        return;
    if (auto item = player_->currentItem()) {
        const auto current = item->currentTime();
        const auto duration = item->duration();
        if (current.seconds() == 0 || (duration.isValid() && current.seconds() >= duration.seconds())) {
            item->cancelPendingSeeks();
            item->seek(MediaTime::zero());
        }
    }
    platform::DispatchQueue::main().asyncAfter(delay, [self = shared_from_this()] { self->player_->play(); });
}

void PlayerViewModel::load(const std::optional<std::string>& url)
{
    if (!url || !player_)
        return;
    auto item = player_->makeItem(*url);
    player_->replaceCurrentItem(item);
    // The end actions follow this model's own item, never whatever item ends elsewhere.
    std::weak_ptr<PlayerViewModel> weak = weak_from_this();
    endOfItemObservation_ = observeEnd(item, [weak] {
        auto self = weak.lock();
        if (self && self->endOfItemHandler) {
            auto handler = self->endOfItemHandler;
            handler();
        }
    });
}

void PlayerViewModel::loopAtEnd()
{
    if (!player_)
        return;
    std::weak_ptr<PlayerViewModel> weak = weak_from_this();
    loopObservation_ = observeEnd(player_->currentItem(), [weak] {
        if (auto self = weak.lock()) {
            self->player_->seek(MediaTime::zero());
            self->player_->play();
        }
    });
}

// MARK: - AnimatableVideoView

namespace {

// What an animatable video keeps for its identity: the model, made on first need, and whether
// its first appearance was handled.
struct AnimatableState {
    std::shared_ptr<PlayerViewModel> model;
    bool viewHasAppeared = false;
};

} // namespace

AnimatableVideoView::AnimatableVideoView(std::shared_ptr<ViewData> data, std::shared_ptr<CompositeSettings> settings,
    std::shared_ptr<ContentProvider> contentProvider, std::optional<std::string> url, double delay)
    : data_(std::move(data))
    , settings_(std::move(settings))
    , contentProvider_(std::move(contentProvider))
    , url_(std::move(url))
    , delay_(delay)
{
}

std::string AnimatableVideoView::arguments() const
{
    return "url: " + url_.value_or("none") + ", delay: " + std::to_string(delay_);
}

platform::ui::View AnimatableVideoView::body(platform::ui::BodyContext& context) const
{
    const auto kept = *context.state<std::shared_ptr<AnimatableState>>(std::make_shared<AnimatableState>());
    if (!kept->model)
        kept->model = PlayerViewModel::make(context.environment<QueuePlayerFactoryKey>()());
    const auto model = kept->model;
    auto node = data_;
    auto settings = settings_;
    auto provider = contentProvider_;
    model->endOfItemHandler = [node, settings, provider] {
        performActions(resolvedValue(*node, &ViewData::videoEndActions, *provider), settings, provider);
    };

    std::shared_ptr<const platform::media::CurrentItemVideoSize> videoSize;
    if (model->player())
        videoSize = videoHostOf(*model->player());
    auto content
        = platform::ui::makeView<PlayerContainerView>(model->player(), resolvedValue(*this, &ViewData::videoLayout));
    QVModifiers sizing;
    sizing.push_back(std::make_unique<VideoSelfSizingModifier>(node, provider, videoSize));
    content = applyModifiers(content, sizing);
    content = content.onTapGesture([node, settings, provider, model] {
        if (resolvedValue(*node, &ViewData::tapToPause, *provider) && !playbackDisabled(settings))
            model->setIsPlaying(!model->isPlaying.get());
    });
    content = content.onAppear([kept, node, settings, provider, url = url_, delay = delay_] {
        if (kept->viewHasAppeared)
            return;
        const auto& model = kept->model;
        model->load(url);
        model->delay = delay;
        if (playbackDisabled(settings)) {
            if (model->player()) {
                model->player()->seek(MediaTime::zero());
                model->player()->pause();
            }
        } else {
            if (resolvedValue(*node, &ViewData::autoPlay, *provider))
                model->setIsPlaying(true);
            if (resolvedValue(*node, &ViewData::loopVideo, *provider))
                model->loopAtEnd();
        }
        kept->viewHasAppeared = true;
    });
    if (settings_) {
        content = receiving(content, "playVideo", settings_->actionPublisher,
            std::function<void(const StateProperties&)>([node, settings, model](const StateProperties& properties) {
                auto entry = properties.find(node->statePropertyKey());
                auto record
                    = entry != properties.end() ? entry->second : firstStatePropertyEntry(node->viewTags(), properties);
                if (!record || !record->data.playVideo || playbackDisabled(settings))
                    return;
                model->setIsPlaying(*record->data.playVideo);
            }));
    }
    return content;
}

// MARK: - VideoView

namespace {

// The plain video's player (one per file) and the ticking that moves its position on screen.
struct VideoViewState {
    std::optional<std::string> url;
    std::shared_ptr<QueuePlayer> player;
    unsigned ticking = 0;
};

void tick(const std::weak_ptr<VideoViewState>& weak, unsigned generation, platform::ui::State<std::string> position)
{
    platform::DispatchQueue::main().asyncAfter(0.5, [weak, generation, position] {
        auto kept = weak.lock();
        if (!kept || kept->ticking != generation || !kept->player)
            return;
        if (auto item = kept->player->currentItem())
            position.set(playbackPositionText(item->currentTime(), item->duration()));
        tick(weak, generation, position);
    });
}

platform::ui::View filmPlaceholder()
{
    return platform::ui::Image::symbol("film")
        .resizable()
        .aspectRatio(std::nullopt, platform::ui::ContentMode::fit)
        .frame(60, 60)
        .padding(100)
        .background(platform::ui::Color::gray().opacity(0.2))
        .clipShape(platform::ui::Shape::roundedRectangle(12, platform::ui::RoundedCornerStyle::continuous))
        .foregroundColor(platform::ui::Color::gray().opacity(0.8));
}

} // namespace

VideoView::VideoView(
    std::optional<std::string> url, platform::ui::Binding<bool> isPlaying, std::shared_ptr<CompositeSettings> settings)
    : url_(std::move(url))
    , isPlaying_(std::move(isPlaying))
    , settings_(std::move(settings))
{
}

std::string VideoView::arguments() const
{
    return "url: " + url_.value_or("none");
}

platform::ui::View VideoView::body(platform::ui::BodyContext& context) const
{
    if (!url_)
        return filmPlaceholder();
    const auto kept = *context.state<std::shared_ptr<VideoViewState>>(std::make_shared<VideoViewState>());
    if (kept->url != url_) {
        kept->url = url_;
        kept->player = context.environment<QueuePlayerFactoryKey>()();
        if (kept->player) {
            kept->player->setActionAtItemEnd(ActionAtItemEnd::pause);
            kept->player->replaceCurrentItem(kept->player->makeItem(*url_));
        }
    }
    const auto position = context.state<std::string>(playbackPositionText(MediaTime::zero(), MediaTime::invalid()));
    const auto player = kept->player;
    const auto settings = settings_;
    const auto isPlaying = isPlaying_;
    const auto toggle = [player, settings, isPlaying] {
        if (playbackDisabled(settings))
            return;
        if (player) {
            if (isPlaying.get())
                player->pause();
            else
                player->play();
        }
        isPlaying.set(!isPlaying.get());
    };
    using namespace platform::ui;
    const bool showsPlaying = player && player->isPlaying();
    View controls = HStack(VerticalAlignment::center, 12,
        {Button(Image::symbol(showsPlaying ? "pause.fill" : "play.fill").frame(20, 20), toggle), Text(*position),
            Spacer()})
                        .padding(8)
                        .foregroundColor(Color::white())
                        .background(Color::black().opacity(0.5));
    std::weak_ptr<VideoViewState> weak = kept;
    return makeView<PlayerContainerView>(player, VideoLayout::fit)
        .overlay(controls, Alignment::bottom())
        .onAppear([player, settings, weak, position] {
            if (player && !playbackDisabled(settings))
                player->play();
            if (auto kept = weak.lock())
                tick(weak, ++kept->ticking, position);
        })
        .onDisappear([player, settings, weak] {
            if (player && !playbackDisabled(settings))
                player->pause();
            if (auto kept = weak.lock())
                ++kept->ticking;
        })
        .onTapGesture(toggle)
        .frame(FrameBounds{100, 300, 500, 100, 400, std::nullopt});
}

} // namespace vitrane::ui
