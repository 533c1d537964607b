#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/NativeWidget.h"
#include "platform/media/CurrentItemVideoSize.h"
#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Geometry.h"

namespace platform::media {

// How a video fills its view.
enum class VideoGravity {
    fit, // all of the picture, letterboxed
    fill, // the whole view, the picture cropped
    stretch // the whole view, the picture distorted
};

enum class PlayerStatus { unknown, readyToPlay, failed };

// What the player does when an item has played to its end and does not loop.
enum class ItemEndAction {
    advance, // the next item becomes current; the last one stays on its last frame, paused
    pause, // pauses on the item's last frame; the item stays current, the rest stays queued
    none // nothing: the item stays current on its last frame and the player keeps playing
};

// Stops a time observer when destroyed.
class TimeObservation {
public:
    struct State;
    TimeObservation() = default;
    explicit TimeObservation(std::shared_ptr<State> state);
    ~TimeObservation();
    TimeObservation(TimeObservation&&) noexcept = default;
    TimeObservation& operator=(TimeObservation&&) noexcept;
    void cancel();

private:
    std::shared_ptr<State> state_;
};

// A queue of videos played by GStreamer (playbin, frames through an appsink)
// inside the UI runtime: a window shows the frames as textures at the view's
// frame; rendered headless, the view draws the current frame, or a placeholder
// before the first one. Items are file paths or URIs, played in order; at the
// end of an item the player loops it or does what its end action says. Every
// notification comes on the main queue; a failing item is reported once. Main
// thread only.
class VideoHost final : public gtk::NativeWidgetContent,
                        public CurrentItemVideoSize,
                        public std::enable_shared_from_this<VideoHost> {
public:
    // Null when GStreamer cannot start.
    static std::shared_ptr<VideoHost> create();
    ~VideoHost() override;

    // The view that shows this player; it takes the video's natural size where nothing else sizes it.
    ui::View view();

    // The queue; the first item is the current one.
    void setItems(std::vector<std::string> items);
    void append(const std::string& item);
    void removeAllItems();
    void advanceToNextItem();
    std::vector<std::string> items() const;
    std::optional<std::string> currentItem() const;

    // Playing starts when the current item is ready; from the end of an item
    // it starts again from the beginning.
    void play();
    void pause();
    bool isPlaying() const;

    // Seconds into the current item. The completion tells whether the seek landed.
    void seek(double seconds, std::function<void(bool)> completion = {});
    double currentTime() const;
    std::optional<double> duration() const;
    // Calls `observer` with the current time every `interval` seconds of the
    // dispatch clock while the observation lives.
    [[nodiscard]] TimeObservation observeTime(double interval, std::function<void(double)> observer);

    // Looping restarts the item at each end, whatever the end action.
    void setLooping(bool looping);
    bool isLooping() const;
    void setItemEndAction(ItemEndAction action);
    ItemEndAction itemEndAction() const;
    void setMuted(bool muted);
    bool isMuted() const;
    // 0 (silent) to 1 (full).
    void setVolume(double volume);
    double volume() const;
    // Playback speed; anything but a positive finite number is ignored.
    void setRate(double rate);
    double rate() const;
    // The speed the pipeline is playing at now (what setRate() reached).
    std::optional<double> pipelineRate() const;

    void setGravity(VideoGravity gravity);
    VideoGravity gravity() const;
    // The picture's size in pixels (square pixels), once the first frame is known.
    std::optional<ui::Size> naturalSize() const;
    // The current item's first video stream as it is decoded, once the item is ready to play.
    std::optional<ui::Size> currentItemVideoSize() const override;

    PlayerStatus status() const;
    // What went wrong with the current item, if anything.
    std::string error() const;

    // The current item played to its end (also at each end of a loop).
    void setEndOfItemHandler(std::function<void(const std::string& item)> handler);
    // The current item has a picture to show.
    void setFirstFrameHandler(std::function<void(const std::string& item)> handler);
    // The current item cannot play; once per item.
    void setErrorHandler(std::function<void(const std::string& item, const std::string& error)> handler);
    // The current item became ready to play, or failed (after the error handler).
    void setStatusHandler(std::function<void(PlayerStatus status)> handler);
    // Another item became current by moving on: at the end of an item or by advanceToNextItem().
    void setCurrentItemChangeHandler(std::function<void(const std::string& old, const std::string& now)> handler);

    // The length in seconds of the video of an item (a file path or URI), read from the file
    // without playing it (blocks for up to `timeoutSeconds`); none when it cannot be read.
    static std::optional<double> itemDuration(const std::string& item, double timeoutSeconds = 5);

    // NativeWidgetContent
    std::string description() const override;
    void paintStandIn(void* cairoContext, const ui::Rect& rect) const override;
    GtkWidget* widget() override;
    bool takesInput() const override { return false; }
    // A frame shown that fills the widget (cropped or stretched) of a stream without alpha: the
    // video is opaque.
    bool coversWidget() const override;

    struct Impl;

private:
    explicit VideoHost(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;
};

} // namespace platform::media
