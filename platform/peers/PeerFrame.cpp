#include "platform/peers/PeerFrame.h"

#include <algorithm>

namespace platform::peers {
namespace {

constexpr std::size_t kHeaderLength = 4;

void appendLength(std::string& out, std::uint32_t length)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((length >> shift) & 0xff));
}

std::uint32_t readLength(const char* bytes)
{
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length = (length << 8) | static_cast<std::uint8_t>(bytes[i]);
    return length;
}

bool hasName(PeerFrame::Kind kind)
{
    return kind == PeerFrame::Kind::invitation || kind == PeerFrame::Kind::resource;
}

// The frame of a payload (kind byte stripped), or nothing when it does not parse.
std::optional<PeerFrame> parsePayload(std::uint8_t kindByte, std::string_view payload)
{
    if (kindByte < 1 || kindByte > 4)
        return std::nullopt;
    PeerFrame frame;
    frame.kind = static_cast<PeerFrame::Kind>(kindByte);
    if (hasName(frame.kind)) {
        if (payload.empty())
            return std::nullopt;
        const auto nameLength = static_cast<std::uint8_t>(payload[0]);
        if (payload.size() < 1u + nameLength)
            return std::nullopt;
        frame.name.assign(payload.substr(1, nameLength));
        payload.remove_prefix(1u + nameLength);
    }
    if (frame.kind == PeerFrame::Kind::answer && payload.size() != 1)
        return std::nullopt;
    frame.body.assign(payload);
    return frame;
}

} // namespace

std::optional<std::string> encodeFrame(const PeerFrame& frame)
{
    const bool named = hasName(frame.kind);
    if (named && frame.name.size() > PeerFrame::maximumNameLength)
        return std::nullopt;
    if (!named && !frame.name.empty())
        return std::nullopt;
    if (frame.kind == PeerFrame::Kind::answer && frame.body.size() != 1)
        return std::nullopt;
    const std::size_t length = 1 + (named ? 1 + frame.name.size() : 0) + frame.body.size();
    if (length > PeerFrame::maximumLength)
        return std::nullopt;
    std::string out;
    out.reserve(kHeaderLength + length);
    appendLength(out, static_cast<std::uint32_t>(length));
    out.push_back(static_cast<char>(frame.kind));
    if (named) {
        out.push_back(static_cast<char>(frame.name.size()));
        out += frame.name;
    }
    out += frame.body;
    return out;
}

bool PeerFrameReader::feed(const char* data, std::size_t size, std::vector<PeerFrame>& frames)
{
    while (!failed_ && size > 0) {
        // Take only what completes the header, then only what completes the frame: the
        // buffer never holds more than one frame.
        std::size_t wanted = kHeaderLength - std::min(buffer_.size(), kHeaderLength);
        if (wanted == 0) {
            const std::uint32_t length = readLength(buffer_.data());
            if (length == 0 || length > PeerFrame::maximumLength) {
                failed_ = true;
                break;
            }
            wanted = kHeaderLength + length - buffer_.size();
        }
        const std::size_t taken = std::min(wanted, size);
        buffer_.append(data, taken);
        data += taken;
        size -= taken;
        if (buffer_.size() < kHeaderLength)
            continue;
        const std::uint32_t length = readLength(buffer_.data());
        if (length == 0 || length > PeerFrame::maximumLength) {
            failed_ = true;
            break;
        }
        if (buffer_.size() < kHeaderLength + length)
            continue;
        auto frame = parsePayload(
            static_cast<std::uint8_t>(buffer_[kHeaderLength]), std::string_view(buffer_).substr(kHeaderLength + 1));
        buffer_.clear();
        if (!frame) {
            failed_ = true;
            break;
        }
        frames.push_back(std::move(*frame));
    }
    if (failed_)
        buffer_.clear();
    return !failed_;
}

} // namespace platform::peers
