#pragma once

#include <memory>
#include <string>

#include "platform/web/SchemeHandler.h"

namespace vitrane::webbridge {

// WebKitGTK's media player reads media only from http, https and blob addresses, never through
// a custom scheme: a page's <video> or <audio> under the bridge's scheme fails as unsupported
// before a byte is asked for. The relay serves those files over HTTP on the loopback address
// instead, every request answered by the scheme's own handler (so by the same coordinator and
// serving service, byte ranges included), below a path starting with a random token: only the
// pages told of it find it, and requests naming another host are refused. Its page script points
// the media elements of the scheme's pages at it. Main thread.
class LoopbackMediaRelay {
public:
    // Null when no loopback port can be had.
    static std::unique_ptr<LoopbackMediaRelay> start(std::string scheme, platform::web::SchemeHandler handler);
    ~LoopbackMediaRelay();
    LoopbackMediaRelay(const LoopbackMediaRelay&) = delete;
    LoopbackMediaRelay& operator=(const LoopbackMediaRelay&) = delete;

    // "http://127.0.0.1:<port>/<token>": the scheme's address "S:/P" is relayed at this + "/P".
    const std::string& baseAddress() const;
    // The script (for every frame, at document start) that relays the media sources of pages of
    // the scheme; it does nothing in pages of other origins, which never learn the address.
    std::string pageScript() const;

    struct Impl;

private:
    explicit LoopbackMediaRelay(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace vitrane::webbridge
