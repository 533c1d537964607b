#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/model/DeviceType.h"
#include "content/model/Product.h"
#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"

namespace vitrane::core {

struct Country;

// What a content request reads of its package. The package implements it; a request reads each
// value at most once, when it is built, so later changes of the package do not reach it.
class ContentRequestSource {
public:
    virtual ~ContentRequestSource() = default;

    // Of the package's settings.
    virtual bool isPreAnnounce() const = 0;
    virtual std::int64_t quelmProjectId() const = 0;
    virtual std::string quelmProduct() const = 0;
    virtual std::vector<DeviceType> contentClassFilters() const = 0;
    // Of the package itself.
    virtual std::optional<foundation::UUID> previewPackageID() const = 0;
    virtual foundation::UUID manifestIdentifier() const = 0;
    virtual std::vector<Product> accessories() const = 0;
};

// The marketing project whose content is asked for. Keys the content entity tags, with the
// geography.
struct QVXContentRequestQuelm {
    std::int64_t projectId = 0;
    std::vector<std::string> products;

    bool operator==(const QVXContentRequestQuelm&) const = default;
    std::size_t hash() const;

    static const foundation::coding::RecordCoding<QVXContentRequestQuelm>& coding();
};

// The content of one package in one country, as the back end is asked for it.
struct QVXContentRequest {
    // The country's two-letter code alone.
    std::vector<std::string> geo;
    QVXContentRequestQuelm quelm;
    // The names (not the codes) of the package's content class filters.
    std::vector<std::string> classFilter;
    std::vector<std::string> filterKeys;
    // The part numbers of the package's accessories, or empty.
    std::vector<std::string> accessories;
    // The package's identifier in upper case, or "".
    std::string packageId;
    bool preAnnounced = false;
    bool preview = false;

    QVXContentRequest() = default;
    // For a package: its identifier (the previewed package's when set) only when it is
    // pre-announced or `includesPackageId`; its accessories only when `shouldIncludeAccessories`.
    QVXContentRequest(const ContentRequestSource& package, const Country& country, bool asPreview,
        std::vector<std::string> filterKeys, bool shouldIncludeAccessories, bool includesPackageId);
    // Directly: the package identifier is kept only for a pre-announced package; never a preview.
    QVXContentRequest(std::string packageId, const Country& country, std::int64_t projectId, std::string product,
        std::vector<std::string> classFilter, std::vector<std::string> filterKeys, std::vector<std::string> accessories,
        bool preAnnounced);

    bool operator==(const QVXContentRequest&) const = default;

    static const foundation::coding::RecordCoding<QVXContentRequest>& coding();
};

} // namespace vitrane::core

template <> struct std::hash<vitrane::core::QVXContentRequestQuelm> {
    std::size_t operator()(const vitrane::core::QVXContentRequestQuelm& quelm) const { return quelm.hash(); }
};
