#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Animation.h"

namespace vendrel::autostore {

// Where a picture loading from an address is.
struct AsyncImagePhase {
    enum class Kind { empty, success, failure };
    Kind kind = Kind::empty;
    // The picture's bytes when it arrived; decoded by the UI runtime's image loader.
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;

    // The picture as an image view (success only).
    platform::ui::View image(bool resizable) const;
};

// How pictures are fetched: bodies over `maximumBytes` are refused before they
// are kept or decoded; `trustedRootCertificatesPEM` replaces the system's roots
// when not empty (a private certificate authority). TLS is always verified.
struct AsyncImageSettings {
    std::int64_t maximumBytes = 16 * 1024 * 1024;
    std::string trustedRootCertificatesPEM;
};
void setAsyncImageSettings(AsyncImageSettings settings);
AsyncImageSettings asyncImageSettings();

// A picture loaded from `address` when the view comes on show: `content` draws
// each phase. The fetch runs off the main queue through the HTTP client; the
// phase changes on the main queue, with `animation` when given. A missing or
// unparsable address, an error, a status other than 2xx or a body over the
// limit fail. The view loads once per identity: give it `.id(address)` where
// the address may change.
platform::ui::View AsyncImage(std::optional<std::string> address,
    std::function<platform::ui::View(const AsyncImagePhase&)> content,
    std::optional<platform::ui::Animation> animation = std::nullopt);

} // namespace vendrel::autostore
