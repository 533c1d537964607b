#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/layout/DecodedImage.h"

namespace platform::ui {

struct ImageSource;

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
    static std::shared_ptr<const DecodedImage> request(const ImageSource& source, std::function<void()> ready);
    // The picture, decoded on the calling thread when the cache does not have it.
    static std::shared_ptr<const DecodedImage> load(const ImageSource& source);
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
