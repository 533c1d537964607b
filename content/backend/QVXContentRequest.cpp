#include "content/backend/QVXContentRequest.h"

#include "content/backend/Country.h"
#include "content/support/HashCombine.h"
#include "foundation/coding/Coding.h"

namespace vitrane::core {

std::size_t QVXContentRequestQuelm::hash() const
{
    std::size_t seed = 0;
    hashCombine(seed, projectId);
    hashCombine(seed, products.size());
    for (const auto& product : products)
        hashCombine(seed, product);
    return seed;
}

QVXContentRequest::QVXContentRequest(const ContentRequestSource& package, const Country& country, bool asPreview,
    std::vector<std::string> filterKeys, bool shouldIncludeAccessories, bool includesPackageId)
    : geo{country.countryCode2L}
    , filterKeys(std::move(filterKeys))
    , preview(asPreview)
{
    preAnnounced = package.isPreAnnounce();
    if (preAnnounced || includesPackageId) {
        const auto previewed = package.previewPackageID();
        packageId = (previewed ? *previewed : package.manifestIdentifier()).uuidString();
    }
    quelm.projectId = package.quelmProjectId();
    quelm.products = {package.quelmProduct()};
    for (const auto& filter : package.contentClassFilters())
        classFilter.push_back(filter.name);
    if (shouldIncludeAccessories) {
        for (const auto& accessory : package.accessories())
            accessories.push_back(accessory.manufacturerPartNumber);
    }
}

QVXContentRequest::QVXContentRequest(std::string packageId, const Country& country, std::int64_t projectId,
    std::string product, std::vector<std::string> classFilter, std::vector<std::string> filterKeys,
    std::vector<std::string> accessories, bool preAnnounced)
    : geo{country.countryCode2L}
    , quelm{projectId, {std::move(product)}}
    , classFilter(std::move(classFilter))
    , filterKeys(std::move(filterKeys))
    , accessories(std::move(accessories))
    , packageId(preAnnounced ? std::move(packageId) : std::string())
    , preAnnounced(preAnnounced)
{
}

const foundation::coding::RecordCoding<QVXContentRequestQuelm>& QVXContentRequestQuelm::coding()
{
    using namespace foundation::coding;
    using Q = QVXContentRequestQuelm;
    static const RecordCoding<Q> table(required("projectId", &Q::projectId), required("products", &Q::products));
    return table;
}

const foundation::coding::RecordCoding<QVXContentRequest>& QVXContentRequest::coding()
{
    using namespace foundation::coding;
    using R = QVXContentRequest;
    static const RecordCoding<R> table(required("geo", &R::geo), required("quelm", &R::quelm),
        required("classFilter", &R::classFilter), required("filterKeys", &R::filterKeys),
        required("accessories", &R::accessories), required("packageId", &R::packageId),
        required("preAnnounced", &R::preAnnounced), required("preview", &R::preview));
    return table;
}

} // namespace vitrane::core
