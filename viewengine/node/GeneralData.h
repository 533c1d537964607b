#pragma once

// The data records of complex views, read from a node's general data. This header brings in the
// coding mechanism: include it only in the sources of the views and managers that read records.

#include <any>
#include <concepts>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/coding/Coding.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::ui {

// A record a complex view keeps in a node's general data: it has variations of itself and a
// default instance (so its fields resolve like a node's), compares by value and has a coding table.
template <typename T>
concept GeneralDataRecord = std::equality_comparable<T> && foundation::coding::Codable<T> && requires(T record)
{
    {
        record.variations
        } -> std::same_as<std::vector<Variation<T>>&>;
    {
        T::defaultValue()
        } -> std::convertible_to<const T&>;
};

// The node's general data read as a T, with the node's variations carried over as variations of
// the record: one per node variation whose own node's general data reads as a T, in the node's
// order, each with a new identifier and the node variation's name and condition. Whatever the
// record's JSON held as variations is replaced. Nothing when the data does not read as a T.
//
// The record is kept on the node until its general data is written again, so a node decodes its
// document once however often views read it; asking for another type decodes again and keeps
// that instead. A failed read keeps nothing and is tried again on the next call.
template <GeneralDataRecord T> std::optional<T> decodedGeneralData(const ViewData& node)
{
    if (const auto* cached = std::any_cast<T>(&node.generalDataDecoded))
        return *cached;
    const auto& bytes = node.generalData();
    auto decoded
        = foundation::coding::decode<T>(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
            {.dates = foundation::coding::DateStrategy::iso8601});
    if (decoded.isFailure())
        return std::nullopt;
    T record = std::move(decoded).value();
    std::vector<Variation<T>> variations;
    for (const auto& variation : node.variations()) {
        if (!variation.data)
            continue;
        if (auto data = decodedGeneralData<T>(*variation.data))
            variations.emplace_back(variation.name, variation.condition, std::move(*data));
    }
    record.variations = std::move(variations);
    node.generalDataDecoded = record;
    return record;
}

} // namespace vitrane::ui
