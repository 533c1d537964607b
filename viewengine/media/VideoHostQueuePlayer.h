#pragma once

#include <memory>

#include "viewengine/media/QueuePlayer.h"

namespace platform::media {
class VideoHost;
}

namespace vitrane::ui {

// The queue player of the program: the GStreamer video host, which plays the current item of its
// queue and moves on at its end. Items that are not current keep the position they were sought
// to and start from it when they become current; the player is ready once its first item was.
// Asset lengths are read from the files. Null when GStreamer cannot start.
std::shared_ptr<QueuePlayer> makeVideoHostQueuePlayer();

// The video host behind a player made above; null for any other player.
std::shared_ptr<platform::media::VideoHost> videoHostOf(const QueuePlayer& player);

} // namespace vitrane::ui
