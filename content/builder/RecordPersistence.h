#pragma once

#include <filesystem>
#include <optional>

#include "content/model/ComponentStatus.h"
#include "content/model/PageStatus.h"
#include "foundation/core/AnyError.h"

namespace vitrane::core {

class Component;
class EncryptionKey;
class Page;

// The earlier (version 6) folder layout of a page or a component: "manifest.json" (version 6),
// "settings.json", "status.json", "creator_version.json", "componentIdentifiers.json" (greatest
// upper-case text first) and "viewData.json" (a copy of the tree with its texts sealed and the
// children of the "view" nodes below the root left out). Pretty printed with sorted keys; each
// file replaced whole. Nothing in the application calls these: a builder does.
struct PagePersistence {
    using Failure = std::optional<foundation::AnyError>;
    // Into an existing folder; the page is not changed. The first failure ends it; files already
    // written stay.
    static Failure write(Page& page, const std::filesystem::path& folder, const EncryptionKey& key);
    // Fills the page in step order; a given status is taken instead of "status.json". A
    // "viewData.json" that is not JSON is opened as one sealed box when the manifest says 6. The
    // first failure ends it; what was taken stays.
    static Failure read(Page& page, const std::filesystem::path& folder, const EncryptionKey& key,
        std::optional<PageStatus> status = std::nullopt);
};

struct ComponentPersistence {
    using Failure = std::optional<foundation::AnyError>;
    static Failure write(Component& component, const std::filesystem::path& folder, const EncryptionKey& key);
    static Failure read(Component& component, const std::filesystem::path& folder, const EncryptionKey& key,
        std::optional<ComponentStatus> status = std::nullopt);
};

} // namespace vitrane::core
