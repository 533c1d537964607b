#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vitrane::ui {

// An image a content provider hands out: an asset of the application by name, a local file, or
// bytes in memory. The UI runtime turns it into its image primitive when it draws it.
struct ContentImage {
    enum class Kind : std::uint8_t {
        named, // an image asset of the application
        file, // a local image file
        data, // encoded image bytes
        empty, // an image with nothing in it (bytes that were no image)
    };

    // The asset shown while bound content is missing or not yet downloaded.
    static constexpr std::string_view placeholderName = "placeholder_image";

    Kind kind = Kind::empty;
    std::string name;
    std::filesystem::path path;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;

    static ContentImage named(std::string name);
    static ContentImage file(std::filesystem::path path);
    static ContentImage data(std::shared_ptr<const std::vector<std::uint8_t>> bytes);
    static ContentImage empty() { return {}; }
    static ContentImage placeholder() { return named(std::string(placeholderName)); }

    bool isPlaceholder() const { return kind == Kind::named && name == placeholderName; }

    // The encoded picture of an application asset, or null for a name the application has no
    // asset under. Its one asset is the placeholder: a light grey card with a picture sign (SVG,
    // 160 x 120).
    static std::shared_ptr<const std::vector<std::uint8_t>> assetBytes(std::string_view name);

    // The same bytes object, not equal bytes: images are compared by identity of their data.
    bool operator==(const ContentImage&) const = default;
};

} // namespace vitrane::ui
