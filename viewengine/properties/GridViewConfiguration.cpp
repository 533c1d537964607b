#include "viewengine/properties/GridViewConfiguration.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

const GridViewConfiguration& GridViewConfiguration::defaultValue()
{
    static const GridViewConfiguration value;
    return value;
}

std::size_t GridViewConfiguration::hashValue() const
{
    return hashOf(isLazy, layout, numberOfColumns, columnSpacing, rowSpacing);
}

const foundation::coding::RecordCoding<GridViewConfiguration>& GridViewConfiguration::coding()
{
    using namespace foundation::coding;
    using G = GridViewConfiguration;
    static const RecordCoding<G> table(sparse("isLazy", &G::isLazy), sparse("layout", &G::layout),
        sparse("numberOfColumns", &G::numberOfColumns), sparse("columnSpacing", &G::columnSpacing),
        sparse("rowSpacing", &G::rowSpacing));
    return table;
}

} // namespace vitrane::ui
