#include "viewengine/properties/PickerConfiguration.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

const PickerConfiguration& PickerConfiguration::defaultValue()
{
    static const PickerConfiguration value;
    return value;
}

std::size_t PickerConfiguration::hashValue() const
{
    return hashOf(defaultSelection, selectionName, resetSelectionForSession, useValueForDefaultSelection);
}

const foundation::coding::RecordCoding<PickerConfiguration>& PickerConfiguration::coding()
{
    using namespace foundation::coding;
    using P = PickerConfiguration;
    static const RecordCoding<P> table(lenient("defaultSelection", &P::defaultSelection),
        lenient("selectionName", &P::selectionName), lenient("resetSelectionForSession", &P::resetSelectionForSession),
        lenient("useValueForDefaultSelection", &P::useValueForDefaultSelection));
    return table;
}

const MultiLevelPickerConfiguration& MultiLevelPickerConfiguration::defaultValue()
{
    static const MultiLevelPickerConfiguration value;
    return value;
}

std::size_t MultiLevelPickerConfiguration::hashValue() const
{
    return hashOf(subCollectionIdentifier, subCollectionOptionTag, numberOfColumns, columnSpacing, rowSpacing,
        gridPadding, isLazyGrid, autoScrollToPreviousSelection, animateScrollToPreviousSelection);
}

const foundation::coding::RecordCoding<MultiLevelPickerConfiguration>& MultiLevelPickerConfiguration::coding()
{
    using namespace foundation::coding;
    using M = MultiLevelPickerConfiguration;
    static const RecordCoding<M> table(lenient("subCollectionIdentifier", &M::subCollectionIdentifier),
        lenient("subCollectionOptionTag", &M::subCollectionOptionTag), lenient("numberOfColumns", &M::numberOfColumns),
        lenient("columnSpacing", &M::columnSpacing), lenient("rowSpacing", &M::rowSpacing),
        lenient("gridPadding", &M::gridPadding), lenient("isLazyGrid", &M::isLazyGrid),
        lenient("autoScrollToPreviousSelection", &M::autoScrollToPreviousSelection),
        lenient("animateScrollToPreviousSelection", &M::animateScrollToPreviousSelection));
    return table;
}

} // namespace vitrane::ui
