#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "content/builder/RecordError.h"
#include "content/files/PlatformError.h"

namespace vitrane::core {

class Package;
class Page;

// The error of a page exchanged with the builder server (RecordError.h) and the conflict it holds;
// only the builder's page forms (PageRemoteForm.h) make it.

// The local package and page whose server copy has changed. Holds both alive.
struct PageConflict {
    std::shared_ptr<Package> localPackage;
    std::shared_ptr<Page> localPage;
};

// A page exchanged with the builder server that cannot be taken over, with fixed texts.
class PageError : public RecordError<PageError, PageConflict> {
public:
    static constexpr std::string_view errorDomain = "VitraneCore.PageError";

    using RecordError::RecordError;

    // Made afresh on each call, so a renamed page's conflict names its current name.
    std::string errorDescription() const;
    std::optional<std::string> helpAnchor() const { return std::nullopt; }

    // The kind's position.
    int code() const { return static_cast<int>(kind()); }
    // The error domain, code() and the description.
    PlatformError nsError() const;
};

} // namespace vitrane::core
