#pragma once

// The coding of variations, for the .cpp files that code a type with variations.

#include "foundation/coding/Coding.h"
#include "viewengine/engine/Logger.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/node/Variation.h"

namespace vitrane::ui {

namespace detail {
// A condition that does not decode costs the variation nothing but its effect: it never holds.
bool readVariationCondition(ConditionExpression& condition, foundation::coding::ObjectReader& reader);
} // namespace detail

template <typename Data> const foundation::coding::RecordCoding<Variation<Data>>& Variation<Data>::coding()
{
    using namespace foundation::coding;
    using V = Variation<Data>;
    static const RecordCoding<V> table = RecordCoding<V>(lenient("id", &V::id), lenient("name", &V::name),
        required("data", &V::data), required("condition", &V::condition).writeOnly())
                                             .afterDecoding([](V& variation, ObjectReader& reader) {
                                                 detail::readVariationCondition(variation.condition, reader);
                                             });
    return table;
}

} // namespace vitrane::ui
