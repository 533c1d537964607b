// Bytes a peer sends over the peer link's TCP stream: the whole input is the stream, cut
// where its first byte says. The reader never holds more than one frame, and every frame
// it reads writes back as bytes that read as the same frame.
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/peers/PeerFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using platform::peers::PeerFrame;
    using platform::peers::PeerFrameReader;
    if (size == 0)
        return 0;
    const std::size_t chunk = 1 + data[0];
    const char* stream = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;
    PeerFrameReader reader;
    std::vector<PeerFrame> frames;
    for (std::size_t at = 0; at < length; at += chunk) {
        const bool ok = reader.feed(stream + at, std::min(chunk, length - at), frames);
        fuzz::check(reader.buffered() <= PeerFrame::maximumLength + 4, "at most one frame is held");
        fuzz::check(ok != reader.failed(), "a failed stream says so");
        if (!ok) {
            fuzz::check(reader.buffered() == 0, "a failed stream holds nothing");
            break;
        }
    }
    for (const auto& frame : frames) {
        const auto bytes = platform::peers::encodeFrame(frame);
        fuzz::check(bytes.has_value(), "a frame read can be written");
        PeerFrameReader again;
        std::vector<PeerFrame> read;
        fuzz::check(again.feed(bytes->data(), bytes->size(), read), "the written frame reads");
        fuzz::check(read.size() == 1 && read.front() == frame, "and reads back the same frame");
    }
    return 0;
}
