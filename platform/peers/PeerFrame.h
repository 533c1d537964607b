#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::peers {

// One unit of the peer link's TCP stream: a 4-byte big-endian length (of the
// kind byte and the payload), a kind byte, the payload.
struct PeerFrame {
    enum class Kind : std::uint8_t {
        invitation = 1, // the inviter's display name and the invitation's context
        answer = 2, // one byte: 1 accepted, 0 declined
        message = 3, // the message's bytes
        resource = 4, // a named file: its name and its bytes
    };

    Kind kind = Kind::message;
    // invitation: display name; resource: file name.
    std::string name;
    // invitation: context; message and resource: the bytes; answer: one byte.
    std::string body;

    bool operator==(const PeerFrame&) const = default;

    // No frame is longer than this (kind and payload): a peer cannot make the
    // reader hold more.
    static constexpr std::size_t maximumLength = 16u << 20;
    // Display and file names are short texts.
    static constexpr std::size_t maximumNameLength = 255;
};

// The frame's bytes on the wire, or nothing when it is longer than a frame may be.
std::optional<std::string> encodeFrame(const PeerFrame& frame);

// Reads frames from the bytes of a stream as they arrive. A stream that breaks
// the format (an unknown kind, a length over the limit, a payload that does not
// parse) is failed for good: the link is closed.
class PeerFrameReader {
public:
    // Takes the bytes that arrived and appends the frames they complete.
    // False once the stream broke the format.
    bool feed(const char* data, std::size_t size, std::vector<PeerFrame>& frames);

    bool failed() const { return failed_; }
    // Bytes of the unfinished frame held now (at most one frame's length and its header).
    std::size_t buffered() const { return buffer_.size(); }

private:
    std::string buffer_;
    bool failed_ = false;
};

} // namespace platform::peers
