#pragma once

#include <filesystem>
#include <string>

namespace testsupport::media {

// Encodes a WebM video (VP8, 25 frames a second) of `width` x `height` pixels showing a
// videotestsrc pattern ("blue", "red", "smpte", ...) into `folder`/`name`.webm; a failure fails
// the test. Returns the file's path.
std::filesystem::path encodeVideo(const std::filesystem::path& folder, const std::string& name, double seconds,
    const std::string& pattern, int width = 160, int height = 120);

// Half-transparent blue, 160 x 120: PNG frames with their alpha in a QuickTime file
// (`folder`/`name`.mov), whose decoded frames keep the alpha.
std::filesystem::path encodeTranslucentVideo(
    const std::filesystem::path& folder, const std::string& name, double seconds);

} // namespace testsupport::media
