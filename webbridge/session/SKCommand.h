#pragma once

#include <concepts>
#include <memory>
#include <utility>
#include <variant>

#include "foundation/future/Future.h"
#include "webbridge/session/CommandEvents.h"

namespace vitrane::webbridge {

// A queued command: runs its event once and delivers the answer; never fails.
class Commandable {
public:
    virtual ~Commandable();
    virtual const Actionable& event() const = 0;
    // Completes once the answer (or nothing, when none can be written) went to the event's
    // completion.
    virtual foundation::Future<std::monostate> execute() = 0;
};

class SKCommand final : public Commandable {
public:
    template <std::derived_from<Actionable> Event>
    explicit SKCommand(Event event)
        : event_(std::make_shared<Event>(std::move(event)))
    {
    }

    const Actionable& event() const override { return *event_; }
    template <std::derived_from<Actionable> Event> void setEvent(Event event)
    {
        event_ = std::make_shared<Event>(std::move(event));
    }

    // Runs the event and calls its completion at most once: with the reply's text; with the
    // text of an error reply when the delegate failed, there was no delegate or the reply could
    // not be written; with nothing when not even the error reply could be written.
    foundation::Future<std::monostate> execute() override;

private:
    std::shared_ptr<const Actionable> event_;
};

} // namespace vitrane::webbridge
