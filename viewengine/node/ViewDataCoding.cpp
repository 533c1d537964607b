#include "foundation/coding/Coding.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/properties/AxisCoding.h"
#include "viewengine/properties/SizeCategoryCoding.h"

namespace vitrane::ui {

namespace {

// The coder of a property's value: bytes travel as Base64 text, everything else by its own coder.
template <typename T> struct PropertyCoder {
    using Coder = foundation::coding::Coder<T>;
};
template <> struct PropertyCoder<std::vector<std::uint8_t>> {
    using Coder = foundation::coding::Base64;
};
template <typename T> using CoderOf = typename PropertyCoder<T>::Coder;

} // namespace

// Made from the property rows: the identity always written, child lists when they hold nodes,
// every other property only when it differs from a blank node. Each key is read leniently: a
// missing or unreadable value keeps the blank node's.
const foundation::coding::RecordCoding<ViewData>& ViewData::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<ViewData> table(
        lenient("identifier",
            accessor<ViewData>([](const ViewData& node) { return node.identifier(); },
                [](ViewData& node, foundation::UUID identifier) { node.identifier_ = identifier; })),
        lenient("viewType", &ViewData::viewType, &ViewData::setViewType)
#define VITRANE_NODE_PROPERTY(number, Type, name, Name, key, ...)                                                      \
    , sparse<CoderOf<Type>>(#name, &ViewData::name, &ViewData::set##Name)
#define VITRANE_NODE_CHILDREN(number, name, Name, key)                                                                 \
    , lenient(#name, &ViewData::name, &ViewData::set##Name).ifNotEmpty()
#include "viewengine/node/ViewDataProperties.inc"
    );
    return table;
}

} // namespace vitrane::ui
