#include "app/essentials/ProductSet.h"

#include <utility>

#include "foundation/coding/Coding.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app::essentials {
namespace {

// Optional text beside the fields: absent when missing or null, anything but text fails the set.
bool readOptionalText(foundation::coding::ObjectReader& reader, std::string_view key, std::optional<std::string>& out)
{
    const auto* json = reader.find(key);
    if (!json || json->is_null())
        return true;
    std::string text;
    if (!reader.require(key, text))
        return false;
    out = std::move(text);
    return true;
}

// Whether a present "apps" value failed: the lenient field then left the list empty, which
// otherwise only an empty array does.
bool appsFailed(const foundation::coding::ObjectReader& reader, const ProductSet& set)
{
    const auto* json = reader.find("apps");
    if (!json || json->is_null() || !set.lindrelApps.empty())
        return false;
    const auto* array = json->if_array();
    return !array || !array->empty();
}

} // namespace

ProductSet::ProductSet()
    : id_(foundation::UUID::random())
{
}

ProductSet::ProductSet(Product heroProduct, std::vector<Product> otherProducts, std::optional<std::string> planogramID,
    std::optional<std::string> packageID, bool isLindrel, std::vector<LindrelApp> lindrelApps)
    : heroProduct(std::move(heroProduct))
    , otherProducts(std::move(otherProducts))
    , planogramID(std::move(planogramID))
    , packageID(std::move(packageID))
    , isLindrel(isLindrel)
    , lindrelApps(std::move(lindrelApps))
    , id_(foundation::UUID::random())
{
}

ProductSet::ProductSet(
    Product heroProduct, std::vector<Product> otherProducts, bool isLindrel, std::vector<LindrelApp> lindrelApps)
    : ProductSet(
        std::move(heroProduct), std::move(otherProducts), std::nullopt, std::nullopt, isLindrel, std::move(lindrelApps))
{
}

const foundation::coding::RecordCoding<ProductSet>& ProductSet::coding()
{
    using namespace foundation::coding;
    using S = ProductSet;
    static const RecordCoding<S> table = RecordCoding<S>(required("heroProduct", &S::heroProduct),
        required("otherProducts", &S::otherProducts), optional("planogramID", &S::planogramID),
        optional("packageID", &S::packageID), required("isLindrel", &S::isLindrel), lenient("apps", &S::lindrelApps))
                                             .afterDecoding([](S& set, ObjectReader& reader) {
                                                 std::optional<std::string> family;
                                                 std::optional<std::string> subFamily;
                                                 if (!readOptionalText(reader, "familyName", family)
                                                     || !readOptionalText(reader, "subFamilyName", subFamily))
                                                     return false;
                                                 set.heroProduct.family = std::move(family);
                                                 set.heroProduct.subFamily = std::move(subFamily);
                                                 // Only a set that decodes reports its apps.
                                                 if (appsFailed(reader, set))
                                                     ui::SystemEventManager::shared()->send(ui::SystemEventType::error,
                                                         "Invalid JSON structure from Planogram for 'apps'");
                                                 return true;
                                             });
    return table;
}

} // namespace vitrane::app::essentials
