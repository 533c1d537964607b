#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"
#include "viewengine/conditions/ConditionExpression.h"
#include "viewengine/node/SameNode.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

class ContentProvider;

// An alternative complete copy of a node or record, used while its condition holds. For nodes
// the data is a shared node (nodes are shared objects), for records the record itself.
template <typename Data> struct Variation {
    foundation::UUID id = foundation::UUID::random();
    std::string name;
    ConditionExpression condition;
    Data data{};

    Variation() = default;
    Variation(std::string name, ConditionExpression condition, Data data)
        : name(std::move(name))
        , condition(std::move(condition))
        , data(std::move(data))
    {
    }
    Variation(foundation::UUID id, std::string name, ConditionExpression condition, Data data)
        : id(id)
        , name(std::move(name))
        , condition(std::move(condition))
        , data(std::move(data))
    {
    }

    // Identifier, then name, then data, then the conditions' texts.
    bool operator==(const Variation& other) const
    {
        if (id != other.id || name != other.name)
            return false;
        if constexpr (requires { data.get(); }) {
            if (!sameNode(data, other.data))
                return false;
        } else if (!(data == other.data)) {
            return false;
        }
        return conditionsEqual(condition, other.condition);
    }

    // Where the data hashes: identifier, name, data, then the condition's text, as the equality
    // compares them.
    std::size_t hashValue() const requires requires(Hasher& hasher, const Data& value) { hasher.add(value); }
    {
        return hashOf(id, std::string_view(name), data, condition);
    }

    // {"id", "name", "data", "condition"}: a missing or bad id is renewed, a bad name is empty,
    // the data is required (its failure fails the variation), and a condition that does not
    // decode is logged and never holds. Defined in VariationCoding.h.
    static const foundation::coding::RecordCoding<Variation>& coding();
};

// What owns variations of itself: its default instance, its list, and a variation's data as the
// same type. A node's variations hold nodes; a record's hold records.
template <typename T> struct VariableData {
    static const T& defaultValue() { return T::defaultValue(); }
    static const auto& variations(const T& value) { return value.variations; }
    template <typename V> static const T& dataOf(const V& variation) { return variation.data; }
};

// The value of a property with the variations applied: the first variation whose condition holds
// and whose value differs from the default instance's decides; else the value's own. `read` is a
// getter or any function of the value (called twice per holding variation: its data and the
// default; once more on the value when none decides).
template <typename T, typename Read>
auto resolvedValue(const T& value, Read&& read, const ContentProvider& contentProvider)
    -> std::remove_cvref_t<std::invoke_result_t<Read&, const T&>>
{
    using Traits = VariableData<T>;
    for (const auto& variation : Traits::variations(value)) {
        if (!variation.condition.evaluate(contentProvider))
            continue;
        auto candidate = std::invoke(read, Traits::dataOf(variation));
        if (!(candidate == std::invoke(read, Traits::defaultValue())))
            return candidate;
    }
    return std::invoke(read, value);
}

class ViewData;
// A node's variations hold shared nodes; its default instance is the shared blank node.
template <> struct VariableData<ViewData> {
    static const ViewData& defaultValue();
    template <typename Node> static const auto& variations(const Node& node) { return node.variations(); }
    template <typename V> static const ViewData& dataOf(const V& variation)
    {
        return variation.data ? *variation.data : defaultValue();
    }
};

// Views and modifiers that show a node (or record) with a content provider resolve through it.
template <typename A>
concept ViewDataAccessor = requires(const A& accessor)
{
    accessor.data();
    accessor.contentProvider();
};

template <ViewDataAccessor A, typename Read> auto resolvedValue(const A& accessor, Read&& read)
{
    return resolvedValue(accessor.data(), std::forward<Read>(read), accessor.contentProvider());
}

} // namespace vitrane::ui

template <typename Data>
requires requires(const vitrane::ui::Variation<Data>& variation)
{
    variation.hashValue();
}
struct std::hash<vitrane::ui::Variation<Data>> {
    std::size_t operator()(const vitrane::ui::Variation<Data>& variation) const { return variation.hashValue(); }
};
