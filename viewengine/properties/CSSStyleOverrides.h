#pragma once

#include <string>
#include <vector>

#include "foundation/coding/Codable.h"

namespace vitrane::ui {

// A node's style-sheet selector substitutions: where its formatted text asks for one selector, the
// style lookup uses another instead.
struct CSSStyleOverrides {
    struct Override {
        // Selector texts with their "." (class) or "#" (id) prefix.
        std::string existingSelector;
        std::string overridingSelector;

        // Both texts given and of one kind (both classes, both ids or both tags); the lookup
        // ignores the others.
        bool isValid() const;
        // "existing->overriding".
        std::string id() const;

        bool operator==(const Override&) const = default;

        // Strict: both keys required; always written.
        static const foundation::coding::RecordCoding<Override>& coding();
    };

    std::vector<Override> overrides;

    // No overrides.
    static const CSSStyleOverrides& defaultValue();

    bool isEmpty() const { return overrides.empty(); }
    // Appends the pair unless an equal one is there already.
    void addOverride(std::string existingSelector, std::string overridingSelector);

    bool operator==(const CSSStyleOverrides&) const = default;

    // Strict: "overrides" required, and one bad override fails the whole record; always written.
    static const foundation::coding::RecordCoding<CSSStyleOverrides>& coding();
};

} // namespace vitrane::ui
