#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Publisher.h"
#include "platform/ui/description/Subscription.h"
#include "platform/ui/description/View.h"

namespace vitrane::ui {

// The content subscribed to `publisher` while it is shown: every value received runs `action`
// (on the main queue). `label` names the subscription in the description.
template <platform::Publisher P>
platform::ui::View receiving(const platform::ui::View& content, std::string label, P publisher,
    std::function<void(const typename P::Output&)> action)
{
    using Output = typename P::Output;
    auto connect = [publisher = std::move(publisher)](platform::ui::ValueSink sink) {
        auto cancellable = std::make_shared<platform::AnyCancellable>(
            publisher.sink([sink = std::move(sink)](const Output& value) { sink(std::any(value)); }));
        return platform::ui::Subscription([cancellable] { cancellable->cancel(); });
    };
    return content.onReceive(std::move(label), std::move(connect), [action = std::move(action)](const std::any& value) {
        if (const auto* received = std::any_cast<Output>(&value); received && action)
            action(*received);
    });
}

} // namespace vitrane::ui
