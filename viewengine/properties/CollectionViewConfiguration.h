#pragma once

#include <cstddef>

#include "foundation/coding/Codable.h"

namespace vitrane::ui {

// How the entries of a collection node are laid out.
struct CollectionViewConfiguration {
    enum class Layout { horizontal, vertical };
    friend constexpr auto rawValues(Layout)
    {
        return foundation::rawValueTable<Layout>({{Layout::horizontal, "horizontal"}, {Layout::vertical, "vertical"}});
    }

    double spacing = 0;
    bool isLazy = false;
    Layout layout = Layout::vertical;
    // Each entry renders its own copy of the template (with fresh identifiers).
    bool useUniqueTemplates = false;

    static const CollectionViewConfiguration& defaultValue();

    bool operator==(const CollectionViewConfiguration&) const = default;
    std::size_t hashValue() const;

    // Lenient per key; a missing or unreadable "useUniqueTemplates" reads as true, unlike the
    // default (stored packages rely on it). All four keys always written.
    static const foundation::coding::RecordCoding<CollectionViewConfiguration>& coding();
};

// The one setting of a repeating node.
struct RepeatingViewConfiguration {
    bool useUniqueTemplates = false;

    bool operator==(const RepeatingViewConfiguration&) const = default;
    std::size_t hashValue() const;

    // Lenient; always written.
    static const foundation::coding::RecordCoding<RepeatingViewConfiguration>& coding();
};

} // namespace vitrane::ui
