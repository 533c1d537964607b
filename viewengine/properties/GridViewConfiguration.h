#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/coding/Codable.h"

namespace vitrane::ui {

// How a grid node places its children.
struct GridViewConfiguration {
    enum class Layout { horizontal, vertical, horizontallyCentered };
    friend constexpr auto rawValues(Layout)
    {
        return foundation::rawValueTable<Layout>({{Layout::horizontal, "horizontal"}, {Layout::vertical, "vertical"},
            {Layout::horizontallyCentered, "horizontallyCentered"}});
    }

    bool isLazy = true;
    Layout layout = Layout::vertical;
    std::int64_t numberOfColumns = 2;
    double columnSpacing = 15;
    double rowSpacing = 15;

    static const GridViewConfiguration& defaultValue();

    bool operator==(const GridViewConfiguration&) const = default;
    std::size_t hashValue() const;

    // Lenient per key; a field is written only when it differs from the default, so the default
    // writes {}.
    static const foundation::coding::RecordCoding<GridViewConfiguration>& coding();
};

} // namespace vitrane::ui
