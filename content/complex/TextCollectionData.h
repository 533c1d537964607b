#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/components/BindingIdentifier.h"
#include "foundation/coding/Codable.h"
#include "viewengine/node/Variation.h"
#include "viewengine/properties/FontInfo.h"

namespace vitrane::core {

// The settings of a text-collection node. Read leniently key by key (a font that does not read is
// the default font as a whole; only a payload that is not a JSON object fails); all ten keys are
// always written. "numberOfItemsPerColumn" is an object keyed by the decimal column index.
struct TextCollectionData {
    // The content whose elements are the items; the legal disclaimers also redraw the collection.
    std::string dataIdentifier;
    std::vector<BindingIdentifier> bindingIdentifiers;
    ui::FontInfo titleFontInfo;
    ui::FontInfo summaryFontInfo;
    double objectSpacing = 0;
    bool useReadMoreShowLess = false;
    std::vector<std::string> omitList;
    std::int64_t columns = 1;
    // Explicit item counts of some columns, by column index from 0.
    std::map<std::int64_t, std::int64_t> numberOfItemsPerColumn;
    std::vector<ui::Variation<TextCollectionData>> variations;

    // Made once, on first use, from any thread; equal to a default-made record.
    static const TextCollectionData& defaultValue();

    // Field by field in declaration order (a not-a-number spacing equals nothing).
    bool operator==(const TextCollectionData&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<TextCollectionData>& coding();
};

// The most columns a collection lays out: the count comes from outside data.
inline constexpr std::int64_t maximumTextCollectionColumns = 1000;

// How many items each column 0 ... columns - 1 shows: an explicit count of a column inside that
// range that is not negative stands (a negative index counts towards the explicit sum without a
// column); the items beyond the explicit sum are shared among the other columns, the first of
// them taking the remainder. The sum saturates; columns are bounded by
// maximumTextCollectionColumns and a negative count is no column.
std::map<std::int64_t, std::int64_t> textCollectionItemsPerColumn(
    std::int64_t itemCount, std::int64_t columns, const std::map<std::int64_t, std::int64_t>& explicitCounts);

} // namespace vitrane::core
