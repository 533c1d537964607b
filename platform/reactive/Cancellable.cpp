#include "platform/reactive/Cancellable.h"

#include <atomic>
#include <utility>

namespace platform {
namespace {

class BlockCancellable final : public Cancellable {
public:
    explicit BlockCancellable(std::function<void()> block)
        : block_(std::move(block))
    {
    }
    void cancel() override
    {
        if (!cancelled_.exchange(true)) {
            block_();
        }
    }

private:
    std::atomic<bool> cancelled_{false};
    std::function<void()> block_;
};

} // namespace

AnyCancellable::AnyCancellable(std::shared_ptr<Cancellable> cancellable)
    : cancellable_(std::move(cancellable))
{
}

AnyCancellable::AnyCancellable(std::function<void()> cancel)
    : cancellable_(cancel ? std::make_shared<BlockCancellable>(std::move(cancel)) : nullptr)
{
}

AnyCancellable::~AnyCancellable()
{
    cancel();
}

AnyCancellable::AnyCancellable(AnyCancellable&& other) noexcept
    : cancellable_(std::move(other.cancellable_))
{
}

AnyCancellable& AnyCancellable::operator=(AnyCancellable&& other) noexcept
{
    if (this != &other) {
        cancel();
        cancellable_ = std::move(other.cancellable_);
    }
    return *this;
}

void AnyCancellable::cancel()
{
    // Released before cancelling: cancel() may drop the last reference to an
    // object that owns this token.
    if (auto cancellable = std::move(cancellable_)) {
        cancellable->cancel();
    }
}

void AnyCancellable::store(std::vector<AnyCancellable>& collection) &&
{
    collection.push_back(std::move(*this));
}

} // namespace platform
