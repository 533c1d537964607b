#include "content/productcomponents/CurrentProductProviderData.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "content/providers/ComplexViewType.h"
#include "foundation/coding/Coding.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/VariationCoding.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::core {

CurrentProductProviderData::CurrentProductProviderData(std::string productsIdentifier,
    std::string currentProductIdentifier, std::vector<ui::Variation<CurrentProductProviderData>> variations)
    : productsIdentifier(std::move(productsIdentifier))
    , currentProductIdentifier(std::move(currentProductIdentifier))
    , variations(std::move(variations))
{
}

const CurrentProductProviderData& CurrentProductProviderData::defaultValue()
{
    static const CurrentProductProviderData value;
    return value;
}

bool CurrentProductProviderData::operator==(const CurrentProductProviderData& other) const
{
    // Binding identifiers compare by their identifier alone; their names count here too.
    const auto sameBindings = std::equal(bindingIdentifiers.begin(), bindingIdentifiers.end(),
        other.bindingIdentifiers.begin(), other.bindingIdentifiers.end(),
        [](const auto& a, const auto& b) { return a.displayName == b.displayName && a.identifier == b.identifier; });
    return sameBindings && productsIdentifier == other.productsIdentifier
        && currentProductIdentifier == other.currentProductIdentifier && variations == other.variations;
}

std::size_t CurrentProductProviderData::hashValue() const
{
    std::vector<std::string> bindingTexts;
    bindingTexts.reserve(bindingIdentifiers.size() * 2);
    for (const auto& binding : bindingIdentifiers) {
        bindingTexts.push_back(binding.displayName);
        bindingTexts.push_back(binding.identifier);
    }
    return ui::hashOf(static_cast<std::int64_t>(bindingIdentifiers.size()), bindingTexts, productsIdentifier,
        currentProductIdentifier, variations);
}

const foundation::coding::RecordCoding<CurrentProductProviderData>& CurrentProductProviderData::coding()
{
    using namespace foundation::coding;
    using D = CurrentProductProviderData;
    static const RecordCoding<D> table
        = RecordCoding<D>(lenient("bindingIdentifiers", &D::bindingIdentifiers),
            lenient("productsIdentifier", &D::productsIdentifier),
            lenient("currentProductIdentifier", &D::currentProductIdentifier), lenient("variations", &D::variations))
              .afterDecoding([](D& record, ObjectReader&) {
                  if (record.productsIdentifier.empty() && !record.bindingIdentifiers.empty()) {
                      const auto& first = record.bindingIdentifiers.front().identifier;
                      record.productsIdentifier = first.substr(0, first.find('.'));
                  }
                  record.bindingIdentifiers.clear();
              })
              .afterEncoding([](const D&, boost::json::object& object, Encoder&) {
                  object["bindingIdentifiers"] = boost::json::array();
              });
    return table;
}

std::vector<std::string> currentProductProviderIdentifiers(const ui::ViewData& viewData)
{
    if (complexViewType(viewData) != ComplexViewType::currentProductProvider)
        return {};
    const auto data = ui::decodedGeneralData<CurrentProductProviderData>(viewData);
    if (!data)
        return {};
    return {data->productsIdentifier, data->currentProductIdentifier};
}

} // namespace vitrane::core
