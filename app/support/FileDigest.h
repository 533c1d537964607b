#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vitrane::app {

// The lowercase hexadecimal MD5 of the file's bytes (32 characters), streamed through a 4096-byte
// buffer. Nothing when the file cannot be opened or a read fails part-way: a digest of only some
// of the bytes would wrongly pass or fail a comparison.
std::optional<std::string> md5HexDigest(const std::filesystem::path& fileURL);

} // namespace vitrane::app
