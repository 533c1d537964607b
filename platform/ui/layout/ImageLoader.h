#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/layout/DecodedImage.h"

namespace platform::ui {

struct ImageSource;

// What a picture file shows, as far as is known without decoding it on the calling thread.
struct PictureFileCheck {
    // A picture that can be shown: decoded without error, or, while it is being decoded, one
    // whose header announces a size within PictureLimits (or a format read only by decoding).
    bool shown = false;
    // Its size in pixels when known: decoded, or announced by its header.
    std::optional<Size> size;
    // Decoded (or refused by its header): the answer is final.
    bool settled = false;

    bool operator==(const PictureFileCheck&) const = default;
};

// Finds the pictures of image views: decodes them off the main queue and keeps
// them for reuse, least recently used going first once the cache holds more
// bytes than its limit. A file is known by its path and by what identifies its
// contents (device, inode, size, modification time), so a file replaced at the
// same path is read again. Main thread.
class ImageLoader {
public:
    // The picture when the cache has it (decoded, or failed with its error).
    // Otherwise null: the picture is decoded on a worker thread and `ready`
    // runs on the main queue once the cache has it. Symbols are made at once.
    // `announced`, when given, receives the size in pixels that a check of the file (below)
    // read from its header while the picture is decoded, or null: a view can take its size
    // before the picture is there.
    static std::shared_ptr<const DecodedImage> request(const ImageSource& source, std::function<void()> ready,
        std::shared_ptr<const Size>* announced = nullptr);
    // The picture, decoded on the calling thread when the cache does not have it.
    static std::shared_ptr<const DecodedImage> load(const ImageSource& source);
    // The check of a picture file, for whoever must know its size before it is drawn: from the
    // cache once decoded; otherwise the file is opened once, its header read here and the rest
    // read and decoded on a worker (the views' requests for the same file join that decoding).
    // None when the file is missing, not a regular file, larger than PictureLimits::maxFileBytes
    // or cannot be opened. `revised` runs on the main queue once the picture is decoded, when
    // the decoded picture says otherwise than the answer given (a header that promised more than
    // the file holds, or a format whose size only decoding tells).
    static std::optional<PictureFileCheck> checkFile(const std::string& path, std::function<void()> revised);
    // How many pictures are being decoded.
    static std::size_t pendingCount();

    // Named symbols are SVG documents registered by name; an unknown name draws the fallback
    // symbol, or a placeholder while there is none.
    static void registerSymbol(const std::string& name, std::vector<std::uint8_t> svg);
    static void setFallbackSymbol(std::vector<std::uint8_t> svg);

    static void clearCache();
    static void setCacheLimit(std::size_t bytes);
    static std::size_t cacheLimit();
    static std::size_t cachedBytes();
    static bool isCached(const ImageSource& source);
};

} // namespace platform::ui
