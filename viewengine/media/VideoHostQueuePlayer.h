#pragma once

#include <memory>

#include "viewengine/media/QueuePlayer.h"

namespace platform::media {
class VideoHost;
}

namespace vitrane::ui {

// The queue player of the program: the GStreamer video host, which plays the current item of its
// queue and at its end does what the action at item end says: advance (past the last item the
// queue is left empty), pause on the last frame, or nothing (the item stays current). Items that
// are not current keep the position they were sought to and start from it when they become
// current; the player is ready once its first item was. Asset lengths are read from the files.
// Null when GStreamer cannot start.
std::shared_ptr<QueuePlayer> makeVideoHostQueuePlayer();

// The video host behind a player made above; null for any other player.
std::shared_ptr<platform::media::VideoHost> videoHostOf(const QueuePlayer& player);

} // namespace vitrane::ui
