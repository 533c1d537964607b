#include "viewengine/properties/CollectionViewConfiguration.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

const CollectionViewConfiguration& CollectionViewConfiguration::defaultValue()
{
    static const CollectionViewConfiguration value;
    return value;
}

std::size_t CollectionViewConfiguration::hashValue() const
{
    return hashOf(spacing, isLazy, layout, useUniqueTemplates);
}

const foundation::coding::RecordCoding<CollectionViewConfiguration>& CollectionViewConfiguration::coding()
{
    using namespace foundation::coding;
    using C = CollectionViewConfiguration;
    static const RecordCoding<C> table = RecordCoding<C>(lenient("spacing", &C::spacing), lenient("isLazy", &C::isLazy),
        lenient("layout", &C::layout), lenient("useUniqueTemplates", &C::useUniqueTemplates))
                                             .afterDecoding([](C& configuration, ObjectReader& reader) {
                                                 if (!reader.read<bool>("useUniqueTemplates"))
                                                     configuration.useUniqueTemplates = true;
                                             });
    return table;
}

std::size_t RepeatingViewConfiguration::hashValue() const
{
    return hashOf(useUniqueTemplates);
}

const foundation::coding::RecordCoding<RepeatingViewConfiguration>& RepeatingViewConfiguration::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<RepeatingViewConfiguration> table(
        lenient("useUniqueTemplates", &RepeatingViewConfiguration::useUniqueTemplates));
    return table;
}

} // namespace vitrane::ui
