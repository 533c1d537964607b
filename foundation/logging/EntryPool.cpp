#include "foundation/logging/EntryPool.h"

#include <mutex>
#include <new>
#include <vector>

#include "platform/support/NoDestructor.h"
#include "platform/time/Clock.h"

namespace foundation::logging {

struct EntryPool::Slot {
    Entry entry{Context{}, std::string()};
    // Room for the shared pointer's control block (a deleter that keeps the
    // entry and an allocator that hands out this room).
    alignas(std::max_align_t) unsigned char controlBlock[64];
};

namespace {

using Slot = EntryPool::Slot;

// Texts beyond these sizes are not kept in a free slot.
constexpr std::size_t keptMessageCapacity = 1024;
constexpr std::size_t keptNameCapacity = 256;
constexpr std::size_t localSlots = 64;
constexpr std::size_t transferredSlots = 32;

class SharedSlots {
public:
    static SharedSlots& shared()
    {
        static platform::NoDestructor<SharedSlots> slots;
        return *slots;
    }

    // Moves up to count free slots into out.
    void take(std::vector<Slot*>& out, std::size_t count)
    {
        std::lock_guard lock(mutex_);
        while (count-- > 0 && !free_.empty()) {
            out.push_back(free_.back());
            free_.pop_back();
        }
    }

    // Keeps the slots, deleting those beyond the limit.
    void give(Slot* const* slots, std::size_t count)
    {
        std::size_t kept = 0;
        {
            std::lock_guard lock(mutex_);
            while (kept < count && free_.size() < EntryPool::keptSlots) {
                free_.push_back(slots[kept++]);
            }
        }
        for (std::size_t i = kept; i < count; ++i) {
            delete slots[i];
        }
    }

    std::size_t count()
    {
        std::lock_guard lock(mutex_);
        return free_.size();
    }

private:
    std::mutex mutex_;
    std::vector<Slot*> free_;
};

// A few free slots per thread, exchanged with the shared ones in batches, so
// the shared lock is taken once every few entries.
enum class LocalState : unsigned char { unused, alive, ended };
thread_local LocalState localState = LocalState::unused;

struct LocalSlots {
    std::vector<Slot*> slots;
    LocalSlots()
    {
        slots.reserve(localSlots + transferredSlots);
        localState = LocalState::alive;
    }
    ~LocalSlots()
    {
        localState = LocalState::ended;
        SharedSlots::shared().give(slots.data(), slots.size());
    }
};

// This thread's free slots; null while the thread is ending.
std::vector<Slot*>* localFreeSlots()
{
    if (localState == LocalState::ended) {
        return nullptr;
    }
    thread_local LocalSlots local;
    return &local.slots;
}

Slot* takeSlot()
{
    auto* slots = localFreeSlots();
    if (slots && slots->empty()) {
        SharedSlots::shared().take(*slots, transferredSlots);
    }
    if (!slots || slots->empty()) {
        return new Slot();
    }
    Slot* slot = slots->back();
    slots->pop_back();
    return slot;
}

void trim(std::string& text, std::size_t capacity)
{
    if (text.capacity() > capacity) {
        std::string().swap(text);
    }
}

template <typename T> struct SlotAllocator {
    using value_type = T;

    explicit SlotAllocator(Slot* slot)
        : slot(slot)
    {
    }
    template <typename U>
    SlotAllocator(const SlotAllocator<U>& other)
        : slot(other.slot)
    {
    }

    static constexpr bool fits = sizeof(T) <= sizeof(Slot::controlBlock) && alignof(T) <= alignof(std::max_align_t);

    T* allocate(std::size_t count)
    {
        if (fits && count == 1) {
            return reinterpret_cast<T*>(slot->controlBlock);
        }
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* pointer, std::size_t count)
    {
        if (fits && count == 1) {
            // The control block was the last user of the slot.
            EntryPool::recycle(slot);
            return;
        }
        ::operator delete(pointer);
    }

    template <typename U> bool operator==(const SlotAllocator<U>& other) const { return slot == other.slot; }

    Slot* slot;
};

// The entry stays in its slot; the allocator gives the slot back.
struct KeepInSlot {
    void operator()(const Entry*) const noexcept { }
};

} // namespace

void EntryPool::recycle(Slot* slot)
{
    auto& entry = slot->entry;
    trim(entry.message_, keptMessageCapacity);
    trim(entry.context_.function, keptNameCapacity);
    trim(entry.context_.file, keptNameCapacity);
    auto* slots = localFreeSlots();
    if (!slots) {
        SharedSlots::shared().give(&slot, 1);
        return;
    }
    slots->push_back(slot);
    if (slots->size() > localSlots) {
        SharedSlots::shared().give(slots->data() + slots->size() - transferredSlots, transferredSlots);
        slots->resize(slots->size() - transferredSlots);
    }
}

namespace {
// A call site's file is a text that lives as long as the program: its stem is
// worked out once for the last one seen on this thread.
std::string_view fileStem(std::string_view path)
{
    thread_local const char* lastPath = nullptr;
    thread_local std::size_t lastSize = 0;
    thread_local std::string_view lastStem;
    if (path.data() != lastPath || path.size() != lastSize) {
        lastStem = fileNameStem(path);
        lastPath = path.data();
        lastSize = path.size();
    }
    return lastStem;
}
} // namespace

EntryPtr EntryPool::make(Level level, bool forced, const CallSite& where, MessageRef message)
{
    Slot* slot = takeSlot();
    auto& entry = slot->entry;
    auto& context = entry.context_;
    context.date = platform::Clock::current().now();
    context.level = level;
    context.forced = forced;
    context.file.assign(fileStem(where.file()));
    context.function.assign(where.function());
    context.line = where.line();
    context.thread = currentThreadIdentifier();
    message.assignTo(entry.message_);
    return EntryPtr(&entry, KeepInSlot{}, SlotAllocator<Entry>(slot));
}

std::size_t EntryPool::freeSlotCount()
{
    return SharedSlots::shared().count();
}

} // namespace foundation::logging
