#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/coding/Codable.h"

namespace vitrane::ui {

// Sets, declares a default for, or clears one environment value of the content provider: a text
// or a list of texts that bindings can resolve.
struct ContentAction {
    enum class ActionType { setEnvironmentValue, setDefaultEnvironmentValue, clearEnvironmentValue };
    friend constexpr auto rawValues(ActionType)
    {
        using T = ActionType;
        return foundation::rawValueTable<T>({{T::setEnvironmentValue, "setEnvironmentValue"},
            {T::setDefaultEnvironmentValue, "setDefaultEnvironmentValue"},
            {T::clearEnvironmentValue, "clearEnvironmentValue"}});
    }
    // The kind of value carried.
    enum class ContentType { content, publishedString, publishedCollection };
    friend constexpr auto rawValues(ContentType)
    {
        using T = ContentType;
        return foundation::rawValueTable<T>({{T::content, "content"}, {T::publishedString, "publishedString"},
            {T::publishedCollection, "publishedCollection"}});
    }
    // How propertyBinding is read: as the value itself, or as a binding identifier whose bound
    // text is the value.
    enum class BindingType { direct, link };
    friend constexpr auto rawValues(BindingType)
    {
        return foundation::rawValueTable<BindingType>({{BindingType::direct, "direct"}, {BindingType::link, "link"}});
    }

    ActionType type = ActionType::setEnvironmentValue;
    ContentType contentType = ContentType::content;
    std::string propertyName;
    std::string propertyBinding;
    BindingType propertyBindingType = BindingType::direct;
    std::vector<std::string> collectionBindings;
    bool shouldNotifySubscribers = true;

    bool operator==(const ContentAction&) const = default;
    std::size_t hashValue() const;

    // Lenient per key; written sparsely against a default action (which writes {}).
    static const foundation::coding::RecordCoding<ContentAction>& coding();
};

std::string_view displayName(ContentAction::ActionType type);

} // namespace vitrane::ui
