#pragma once

#include <memory>
#include <string>
#include <vector>

namespace testsupport::media {

// Records the criticals and warnings that GStreamer and its libraries log through GLib (domains
// starting with "GStreamer") while it lives, from any thread; every message also goes on to the
// default handler that was there before. One at a time.
class GStreamerWarnings {
public:
    GStreamerWarnings();
    ~GStreamerWarnings();
    GStreamerWarnings(const GStreamerWarnings&) = delete;
    GStreamerWarnings& operator=(const GStreamerWarnings&) = delete;

    // "<domain>: <message>" of each, in order.
    std::vector<std::string> messages() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace testsupport::media
