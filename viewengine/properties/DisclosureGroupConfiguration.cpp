#include "viewengine/properties/DisclosureGroupConfiguration.h"

#include <atomic>
#include <mutex>

#include "foundation/coding/Coding.h"
#include "viewengine/properties/DisplayNames.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

namespace {

// Nodes are decoded off the main thread too, so the shared default is guarded.
struct SharedDefault {
    std::mutex mutex;
    DisclosureGroupConfiguration value;
    // Every node made asks; only a changed default costs the lock.
    std::atomic<bool> changed = false;
};

SharedDefault& sharedDefault()
{
    static SharedDefault shared;
    return shared;
}

} // namespace

std::string_view displayName(DisclosureGroupViewStyle style)
{
    static constexpr std::string_view names[] = {"Default", "Custom"};
    return displayNameIn(names, style);
}

std::string_view displayName(DisclosureGroupExpansionLayout layout)
{
    static constexpr std::string_view names[] = {"Bottom", "Top", "Leading", "Trailing"};
    return displayNameIn(names, layout);
}

std::string_view displayName(DisclosureGroupLabelPosition position)
{
    static constexpr std::string_view names[] = {"Trailing", "Leading", "Top", "Bottom"};
    return displayNameIn(names, position);
}

DisclosureGroupConfiguration DisclosureGroupConfiguration::defaultValue()
{
    auto& shared = sharedDefault();
    std::lock_guard lock(shared.mutex);
    return shared.value;
}

void DisclosureGroupConfiguration::setDefaultValue(const DisclosureGroupConfiguration& configuration)
{
    auto& shared = sharedDefault();
    std::lock_guard lock(shared.mutex);
    shared.value = configuration;
    shared.changed.store(!(configuration == DisclosureGroupConfiguration{}));
}

std::optional<DisclosureGroupConfiguration> DisclosureGroupConfiguration::changedDefaultValue()
{
    auto& shared = sharedDefault();
    if (!shared.changed.load())
        return std::nullopt;
    std::lock_guard lock(shared.mutex);
    if (shared.value == DisclosureGroupConfiguration{})
        return std::nullopt;
    return shared.value;
}

std::size_t DisclosureGroupConfiguration::hashValue() const
{
    return hashOf(style, accessoryViewRotationAngle, expansionLayout, labelPosition);
}

const foundation::coding::RecordCoding<DisclosureGroupConfiguration>& DisclosureGroupConfiguration::coding()
{
    using namespace foundation::coding;
    using D = DisclosureGroupConfiguration;
    static const RecordCoding<D> table(lenient("style", &D::style),
        lenient("accessoryViewRotationAngle", &D::accessoryViewRotationAngle),
        lenient("expansionLayout", &D::expansionLayout), lenient("labelPosition", &D::labelPosition));
    return table;
}

} // namespace vitrane::ui
