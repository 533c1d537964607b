// Where elements live: slabs of element-sized blocks (each on its own under the address
// sanitizer), and the parts of an element made only when a view needs them.

#include "platform/ui/runtime/Element.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/ui/runtime/BlockPool.h"
#include "platform/ui/runtime/Motion.h"

#if defined(__SANITIZE_ADDRESS__)
#define VITRANE_ELEMENT_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VITRANE_ELEMENT_POOL 0
#endif
#endif
#ifndef VITRANE_ELEMENT_POOL
#define VITRANE_ELEMENT_POOL 1
#endif

namespace platform::ui {

namespace {

// Never destroyed: elements held by objects of static duration may go after it would.
detail::BlockPool& elementPool()
{
    alignas(detail::BlockPool) static std::byte storage[sizeof(detail::BlockPool)];
    static detail::BlockPool* const pool
        = std::construct_at(reinterpret_cast<detail::BlockPool*>(storage), sizeof(Element), 256);
    return *pool;
}

} // namespace

PreferenceKeySet PreferenceKeySet::of(const PreferenceKeys& keys)
{
    if (keys.empty()) {
        return {};
    }
    // Never destroyed, as the elements that point into it may outlive it.
    static std::mutex& mutex = *new std::mutex;
    static auto& lists = *new std::vector<std::unique_ptr<const std::vector<const void*>>>;
    std::lock_guard lock(mutex);
    for (const auto& list : lists) {
        if (list->size() == keys.size() && std::equal(keys.begin(), keys.end(), list->begin())) {
            return PreferenceKeySet(list.get());
        }
    }
    lists.push_back(std::make_unique<const std::vector<const void*>>(keys.begin(), keys.end()));
    return PreferenceKeySet(lists.back().get());
}

Element::~Element()
{
    if (detail::ElementToken* held = token()) {
        held->element = nullptr;
    }
}

ElementExtras::ElementExtras()
{
    extended = true;
}

ElementExtras::~ElementExtras() = default;

Motion& Element::ensureMotion()
{
    auto& motion = ensureExtras().motion;
    if (!motion) {
        motion = std::make_unique<Motion>();
        invalidatePaintExtent();
    }
    return *motion;
}

void Element::clearMotion()
{
    if (ElementExtras* present = more(); present && present->motion) {
        present->motion.reset();
        invalidatePaintExtent();
    }
}

void* Element::operator new(std::size_t size)
{
    if (VITRANE_ELEMENT_POOL && size == sizeof(Element))
        return elementPool().allocate();
    return ::operator new(size);
}

void Element::operator delete(void* block, std::size_t size) noexcept
{
    if (VITRANE_ELEMENT_POOL && size == sizeof(Element))
        elementPool().release(block);
    else
        ::operator delete(block, size);
}

} // namespace platform::ui
