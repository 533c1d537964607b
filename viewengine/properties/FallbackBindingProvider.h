#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/coding/Codable.h"

namespace vitrane::ui {

// A node's replacements of binding identifiers: where a node uses a default binding, the content
// provider resolves its fallback binding instead.
struct FallbackBindingProvider {
    struct FallbackBinding {
        std::string defaultBinding;
        std::string fallbackBinding;

        bool operator==(const FallbackBinding&) const = default;
        std::size_t hashValue() const;

        // Both keys required.
        static const foundation::coding::RecordCoding<FallbackBinding>& coding();
    };

    // In the order given; the first entry for a default binding wins.
    std::vector<FallbackBinding> fallbackBindings;

    // The shared default, without entries.
    static const FallbackBindingProvider& defaultValue();

    // The fallback of the first entry for the default binding; none without one.
    std::optional<std::string> fallbackBinding(std::string_view defaultBinding) const;
    // Replaces every entry for the default binding with one new entry at the end.
    void setFallbackBinding(std::string fallbackBinding, std::string_view defaultBinding);
    // Removes every entry for the default binding; the others keep their order.
    void removeFallbackBinding(std::string_view defaultBinding);
    // Moves the first entry's fallback of an old default binding to a new one, at the end, and
    // drops the old binding's entries; entries already there for the new binding stay. Nothing
    // happens when the old binding has no entry.
    void changeDefaultBinding(std::string_view from, std::string to);

    bool operator==(const FallbackBindingProvider&) const = default;
    std::size_t hashValue() const;

    // Strict: "fallbackBindings" is required and one bad entry fails the whole provider. Always
    // written in full.
    static const foundation::coding::RecordCoding<FallbackBindingProvider>& coding();
};

} // namespace vitrane::ui
