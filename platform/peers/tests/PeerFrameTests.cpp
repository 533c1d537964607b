#include <gtest/gtest.h>

#include "platform/peers/PeerFrame.h"

namespace platform::peers {
namespace {

std::vector<PeerFrame> readAll(const std::string& bytes, std::size_t chunk, bool* ok = nullptr)
{
    PeerFrameReader reader;
    std::vector<PeerFrame> frames;
    bool fine = true;
    for (std::size_t at = 0; at < bytes.size() && fine; at += chunk)
        fine = reader.feed(bytes.data() + at, std::min(chunk, bytes.size() - at), frames);
    if (ok)
        *ok = fine;
    return frames;
}

TEST(PeerFrames, EveryKindReadsBackEqualHoweverTheStreamIsCut)
{
    const std::vector<PeerFrame> sent = {
        {PeerFrame::Kind::invitation, "B9F1-browser", std::string("PLANO\0-42", 9)},
        {PeerFrame::Kind::answer, "", "\x01"},
        {PeerFrame::Kind::message, "", "h\xc3\xa9llo"},
        {PeerFrame::Kind::message, "", ""},
        {PeerFrame::Kind::resource, "picture.png", std::string(70000, '\x89')},
    };
    std::string stream;
    for (const auto& frame : sent)
        stream += encodeFrame(frame).value();
    for (std::size_t chunk : {std::size_t(1), std::size_t(3), std::size_t(4096), stream.size()})
        EXPECT_EQ(readAll(stream, chunk), sent) << chunk;
}

TEST(PeerFrames, AStreamThatBreaksTheFormatFailsWithoutHoldingMoreThanAFrame)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"length over the limit", std::string("\xff\xff\xff\xff\x03", 5)},
        {"limit plus one", std::string("\x01\x00\x00\x01\x03", 5)},
        {"empty frame", std::string("\0\0\0\0", 4)},
        {"unknown kind", std::string("\0\0\0\x01\x09", 5)},
        {"answer of two bytes", std::string("\0\0\0\x03\x02\x01\x01", 7)},
        {"name longer than the payload",
            std::string("\0\0\0\x03\x01\x05"
                        "a",
                7)},
    };
    for (const auto& c : cases) {
        PeerFrameReader reader;
        std::vector<PeerFrame> frames;
        EXPECT_FALSE(reader.feed(c.bytes.data(), c.bytes.size(), frames)) << c.what;
        EXPECT_TRUE(reader.failed()) << c.what;
        EXPECT_EQ(reader.buffered(), 0u) << c.what;
        EXPECT_TRUE(frames.empty()) << c.what;
        // Nothing more is read from a failed stream.
        const std::string good = encodeFrame({PeerFrame::Kind::message, "", "x"}).value();
        EXPECT_FALSE(reader.feed(good.data(), good.size(), frames));
        EXPECT_TRUE(frames.empty());
    }
    // A frame of the largest length is held whole, and no more.
    PeerFrameReader reader;
    std::vector<PeerFrame> frames;
    std::string big
        = encodeFrame({PeerFrame::Kind::message, "", std::string(PeerFrame::maximumLength - 1, 'a')}).value();
    big += big;
    ASSERT_TRUE(reader.feed(big.data(), big.size() - 1, frames));
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(reader.buffered(), big.size() / 2 - 1);
}

TEST(PeerFrames, WhatCannotBeReadIsNotWritten)
{
    EXPECT_FALSE(encodeFrame({PeerFrame::Kind::message, "", std::string(PeerFrame::maximumLength, 'a')}));
    EXPECT_FALSE(encodeFrame({PeerFrame::Kind::invitation, std::string(256, 'n'), ""}));
    EXPECT_FALSE(encodeFrame({PeerFrame::Kind::answer, "", "yes"}));
    EXPECT_FALSE(encodeFrame({PeerFrame::Kind::message, "named", "x"}));
}

} // namespace
} // namespace platform::peers
