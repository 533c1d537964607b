#pragma once

#include <any>
#include <memory>
#include <optional>

#include "foundation/coding/RawValues.h"
#include "platform/reactive/ObservableObject.h"
#include "viewengine/properties/ViewContext.h"

namespace vitrane::ui {

// The entries of a view context that the views below a context node ask for.
enum class ViewContextKey { publishedValueName, disablePickerOptionCondition };
constexpr auto rawValues(ViewContextKey)
{
    using K = ViewContextKey;
    return foundation::rawValueTable<K>({{K::publishedValueName, "publishedValueName"},
        {K::disablePickerOptionCondition, "disablePickerOptionCondition"}});
}

// The view context in force below a context node (or the default one above every page), handed
// down through the environment. Complex components read it by key: the name under which a picker
// publishes its selection and the condition that disables a picker's options.
class ViewContextAdapter : public platform::ObservableObject {
public:
    explicit ViewContextAdapter(ViewContext context = {});

    // One adapter around the default context, made once; in force wherever no context node is above.
    static const std::shared_ptr<ViewContextAdapter>& defaultAdapter();

    const ViewContext& context() const { return context_.get(); }
    void setContext(ViewContext context) { context_.set(std::move(context)); }
    platform::Published<ViewContext>::Publisher contextPublisher() const { return context_.publisher(); }

    // The entry as a T: the published value name (std::string) unless it is empty, the disabling
    // condition (CompositeCondition) unless it is the default one. Nothing when the entry is not
    // set or is not a T.
    template <typename T> std::optional<T> value(ViewContextKey key) const
    {
        const auto found = anyValue(key);
        if (const auto* typed = std::any_cast<T>(&found))
            return *typed;
        return std::nullopt;
    }

private:
    std::any anyValue(ViewContextKey key) const;

    platform::Published<ViewContext> context_;
};

// The adapter in force; the default adapter wherever no context node above set another.
struct ViewContextAdapterKey {
    using Value = std::shared_ptr<ViewContextAdapter>;
    static constexpr const char* name = "viewContextAdapter";
    static Value defaultValue() { return ViewContextAdapter::defaultAdapter(); }
};

} // namespace vitrane::ui
