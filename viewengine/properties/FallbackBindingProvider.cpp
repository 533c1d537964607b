#include "viewengine/properties/FallbackBindingProvider.h"

#include <algorithm>

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::size_t FallbackBindingProvider::FallbackBinding::hashValue() const
{
    return hashOf(defaultBinding, fallbackBinding);
}

const foundation::coding::RecordCoding<FallbackBindingProvider::FallbackBinding>&
FallbackBindingProvider::FallbackBinding::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<FallbackBinding> table(required("defaultBinding", &FallbackBinding::defaultBinding),
        required("fallbackBinding", &FallbackBinding::fallbackBinding));
    return table;
}

const FallbackBindingProvider& FallbackBindingProvider::defaultValue()
{
    static const FallbackBindingProvider value;
    return value;
}

std::optional<std::string> FallbackBindingProvider::fallbackBinding(std::string_view defaultBinding) const
{
    for (const auto& entry : fallbackBindings) {
        if (entry.defaultBinding == defaultBinding)
            return entry.fallbackBinding;
    }
    return std::nullopt;
}

void FallbackBindingProvider::setFallbackBinding(std::string fallbackBinding, std::string_view defaultBinding)
{
    std::string key(defaultBinding);
    removeFallbackBinding(key);
    fallbackBindings.push_back({std::move(key), std::move(fallbackBinding)});
}

void FallbackBindingProvider::removeFallbackBinding(std::string_view defaultBinding)
{
    // The text may live in one of the entries that are about to move.
    const std::string key(defaultBinding);
    std::erase_if(fallbackBindings, [&](const FallbackBinding& entry) { return entry.defaultBinding == key; });
}

void FallbackBindingProvider::changeDefaultBinding(std::string_view from, std::string to)
{
    auto fallback = fallbackBinding(from);
    if (!fallback)
        return;
    removeFallbackBinding(from);
    fallbackBindings.push_back({std::move(to), std::move(*fallback)});
}

std::size_t FallbackBindingProvider::hashValue() const
{
    return hashOf(fallbackBindings);
}

const foundation::coding::RecordCoding<FallbackBindingProvider>& FallbackBindingProvider::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<FallbackBindingProvider> table(
        required("fallbackBindings", &FallbackBindingProvider::fallbackBindings));
    return table;
}

} // namespace vitrane::ui
