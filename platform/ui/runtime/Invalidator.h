#pragma once

#include <memory>

namespace platform::ui {

namespace detail {
struct ElementToken;
}

// Marks one view for re-evaluation on the next turn of the main queue. Safe to
// call from any thread (it hops to the main queue) and after the view is gone
// (then it does nothing). Copies refer to the same view.
class Invalidator {
public:
    Invalidator() = default;
    explicit Invalidator(std::weak_ptr<detail::ElementToken> token)
        : token_(std::move(token))
    {
    }

    void operator()() const;
    bool isConnected() const { return !token_.expired(); }
    // The view it marks.
    const std::weak_ptr<detail::ElementToken>& token() const { return token_; }

private:
    std::weak_ptr<detail::ElementToken> token_;
};

} // namespace platform::ui
