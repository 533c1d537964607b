#pragma once

#include <optional>
#include <string>

#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"

namespace vitrane::ui {

// The product provider and the text generator a node is connected to.
struct BindingConfiguration {
    // A "contentProviderUpdated" notification naming this identifier re-renders the node.
    std::optional<std::string> productProviderIdentifier;
    std::optional<foundation::UUID> textGeneratorIdentifier;

    // The shared default, neither set.
    static const BindingConfiguration& defaultValue();

    bool operator==(const BindingConfiguration&) const = default;

    // Lenient per key (a text generator that is no UUID is left unset); written only when set.
    static const foundation::coding::RecordCoding<BindingConfiguration>& coding();
};

} // namespace vitrane::ui
