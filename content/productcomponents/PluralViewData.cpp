#include "content/productcomponents/PluralViewData.h"

#include "foundation/coding/Coding.h"
#include "viewengine/node/VariationCoding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::core {

const PluralViewData& PluralViewData::defaultValue()
{
    static const PluralViewData value;
    return value;
}

std::size_t PluralViewData::hashValue() const
{
    ui::Hasher hasher;
    // Bindings are equal by identifier alone, so only that is hashed.
    hasher.combine(bindingIdentifiers.size());
    for (const auto& binding : bindingIdentifiers)
        hasher.add(std::string_view(binding.identifier));
    hasher.add(std::string_view(collectionEntryIdentifier));
    hasher.add(variations);
    return hasher.finish();
}

const foundation::coding::RecordCoding<PluralViewData>& PluralViewData::coding()
{
    using namespace foundation::coding;
    using P = PluralViewData;
    static const RecordCoding<P> table(lenient("bindingIdentifiers", &P::bindingIdentifiers),
        lenient("collectionEntryIdentifier", &P::collectionEntryIdentifier), lenient("variations", &P::variations));
    return table;
}

} // namespace vitrane::core
