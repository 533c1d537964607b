#include "content/productcomponents/SelfCheckoutData.h"

#include "foundation/coding/Coding.h"
#include "viewengine/node/VariationCoding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::core {

const SelfCheckoutData& SelfCheckoutData::defaultValue()
{
    static const SelfCheckoutData value;
    return value;
}

std::size_t SelfCheckoutData::hashValue() const
{
    ui::Hasher hasher;
    hasher.add(mockState);
    // Bindings are equal by identifier alone, so only that is hashed.
    hasher.combine(bindingIdentifiers.size());
    for (const auto& binding : bindingIdentifiers)
        hasher.add(std::string_view(binding.identifier));
    hasher.combine(omitList.size());
    for (const auto& identifier : omitList)
        hasher.add(std::string_view(identifier));
    hasher.add(onExpandActions);
    hasher.add(onCollapseActions);
    hasher.add(std::string_view(url));
    hasher.add(collectionEntryIdentifier.has_value());
    if (collectionEntryIdentifier)
        hasher.add(std::string_view(*collectionEntryIdentifier));
    hasher.add(isSelfCheckoutEnabled);
    hasher.add(isInventoryCheckEnabled);
    hasher.add(std::string_view(urlType));
    hasher.add(delayBeforeDispalay);
    hasher.add(variations);
    return hasher.finish();
}

const foundation::coding::RecordCoding<SelfCheckoutData>& SelfCheckoutData::coding()
{
    using namespace foundation::coding;
    using S = SelfCheckoutData;
    static const RecordCoding<S> table(lenient("mockState", &S::mockState),
        lenient("bindingIdentifiers", &S::bindingIdentifiers), lenient("omitList", &S::omitList),
        lenient("onExpandActions", &S::onExpandActions), lenient("onCollapseActions", &S::onCollapseActions),
        lenient("url", &S::url),
        lenient("collectionEntryIdentifier", &S::collectionEntryIdentifier).writtenWhen([](const S& data) {
            return data.collectionEntryIdentifier.has_value();
        }),
        lenient("isSelfCheckoutEnabled", &S::isSelfCheckoutEnabled),
        lenient("isInventoryCheckEnabled", &S::isInventoryCheckEnabled), lenient("urlType", &S::urlType),
        lenient("delayBeforeDispalay", &S::delayBeforeDispalay), lenient("variations", &S::variations));
    return table;
}

} // namespace vitrane::core
