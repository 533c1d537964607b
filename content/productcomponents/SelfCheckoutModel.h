#pragma once

#include <optional>
#include <string>

#include "foundation/coding/RawValues.h"
#include "platform/reactive/ObservableObject.h"

namespace vitrane::core {

// The QR-code link a self-checkout answer offers, with its GUID. Only the link is announced:
// the GUID is read when an event is reported. Main thread.
class SelfCheckoutModel final : public platform::ObservableObject {
public:
    // What a self-checkout node shows; coded as the case name, a text naming no case reads as
    // nothing.
    enum class State { available, unavailable, loading, empty };
    friend constexpr auto rawValues(State)
    {
        return foundation::rawValueTable<State>({{State::available, "available"}, {State::unavailable, "unavailable"},
            {State::loading, "loading"}, {State::empty, "empty"}});
    }

    platform::Published<std::string> qrCodeURL{this, std::string()};
    std::optional<std::string> qrCodeGuid;
};

} // namespace vitrane::core
