#pragma once

// The node's storage, shared by the sources that define its members (ViewData.cpp and the
// accessors of the published properties in ViewDataProperties.cpp and ViewDataPublishers.cpp):
// the blank values, the boxes that hold values and the templates that read and write slots.
// Private to the node: nothing outside viewengine/node includes it.

#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"

// Read on every property read: kept inline however large this makes a unit.
#define VITRANE_HOT [[gnu::always_inline]] inline

namespace vitrane::ui {

namespace detail {

// The values of a blank node, made once and shared by every node.
struct NodeDefaults {
#define VITRANE_NODE_PROPERTY(number, Type, name, Name, key, update, ...) Type name = __VA_ARGS__;
#include "viewengine/node/ViewDataProperties.inc"
};

VITRANE_HOT const NodeDefaults& defaults()
{
    static const NodeDefaults values;
    return values;
}

// Numbers, Booleans and enumerations live in the slot itself; other values in a box of their own,
// which stays where it is while the node's list of slots grows.
template <typename T> constexpr bool storedInline = std::is_arithmetic_v<T> || std::is_enum_v<T>;

struct ValueBox {
    virtual ~ValueBox() = default;
};

template <typename T> struct TypedBox final : ValueBox {
    explicit TypedBox(T value)
        : value(std::move(value))
    {
    }
    T value;
};

// Values that the nodes of a page mostly hold alike (the font of each text): a node's box of such
// a value is one kept for every node holding an equal value, which the node reads but never owns
// or changes (a write or a change gives the node a box of its own first).
template <typename T> constexpr bool keptOnce = std::is_same_v<T, FontInfo>;

// The kept boxes of one kind of value, for the program's life: a few distinct values, after which
// further values are boxed per node as any other.
template <typename T> class KeptBoxes {
public:
    static const TypedBox<T>* find(const T& value)
    {
        static KeptBoxes boxes;
        const std::lock_guard lock(boxes.mutex_);
        for (const auto& box : boxes.boxes_) {
            if (box->value == value)
                return box.get();
        }
        if (boxes.boxes_.size() == capacity)
            return nullptr;
        return boxes.boxes_.emplace_back(std::make_unique<TypedBox<T>>(value)).get();
    }

private:
    static constexpr std::size_t capacity = 32;
    std::mutex mutex_;
    std::vector<std::unique_ptr<TypedBox<T>>> boxes_;
};

template <typename T> bool equalsDefault(const T& value, const T& fallback)
{
    if constexpr (std::equality_comparable<T>)
        return value == fallback;
    else
        return false;
}

template <typename T> void storeIn(std::uint64_t& bits, T value)
{
    static_assert(sizeof(T) <= sizeof(bits));
    bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
}

// Bits set in a word. std::popcount becomes a library call on x86-64 targets without the POPCNT
// instruction, which would cost more than the rest of a property read.
VITRANE_HOT unsigned countOnes(std::uint64_t word)
{
    word -= (word >> 1) & 0x5555555555555555ULL;
    word = (word & 0x3333333333333333ULL) + ((word >> 2) & 0x3333333333333333ULL);
    word = (word + (word >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return static_cast<unsigned>((word * 0x0101010101010101ULL) >> 56);
}

template <typename T> T loadFrom(const std::uint64_t& bits)
{
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
}

} // namespace detail

// A slot holds a number, Boolean or enumeration in its bits, any other value in its box; for a
// boxed value the bits say whether the box is a kept one, which the slot does not own.
struct ViewData::Slot {
    static constexpr std::uint64_t keptBox = 1;

    std::uint64_t bits = 0;
    std::unique_ptr<detail::ValueBox> box;

    Slot() = default;
    Slot(Slot&& other) noexcept
        : bits(std::exchange(other.bits, 0))
        , box(std::move(other.box))
    {
    }
    Slot& operator=(Slot&& other) noexcept
    {
        if (this != &other) {
            dropKept();
            bits = std::exchange(other.bits, 0);
            box = std::move(other.box);
        }
        return *this;
    }
    ~Slot() { dropKept(); }

    // Holds `value` in a box: a kept box when the kind is kept once and one is left, else its own.
    template <typename T> void hold(T value)
    {
        dropKept();
        bits = 0;
        if constexpr (detail::keptOnce<T>) {
            if (const auto* kept = detail::KeptBoxes<T>::find(value)) {
                box.reset(const_cast<detail::TypedBox<T>*>(kept));
                bits = keptBox;
                return;
            }
        }
        box = std::make_unique<detail::TypedBox<T>>(std::move(value));
    }

    // The boxed value to change in place: a kept value is copied into a box of the slot's own first.
    template <typename T> T& owned()
    {
        if (bits == keptBox) {
            auto copy = std::make_unique<detail::TypedBox<T>>(static_cast<const detail::TypedBox<T>&>(*box).value);
            dropKept();
            bits = 0;
            box = std::move(copy);
        }
        return static_cast<detail::TypedBox<T>&>(*box).value;
    }

private:
    void dropKept()
    {
        if (bits == keptBox)
            (void)box.release();
    }
};

struct ViewData::Publishers {
    struct Entry {
        PublishedProperty property;
        std::shared_ptr<detail::NodePropertyCoreBase> core;
        // Sends the node's current value of the property to the core's subscribers; made with
        // the core, so that the writers need not know the core's type.
        void (*sendCurrent)(detail::NodePropertyCoreBase& core) = nullptr;
    };
    std::vector<Entry> cores;

    const Entry* find(PublishedProperty property) const
    {
        for (const auto& entry : cores) {
            if (entry.property == property)
                return &entry;
        }
        return nullptr;
    }

    void sendCurrent(PublishedProperty property) const
    {
        if (const auto* entry = find(property))
            entry->sendCurrent(*entry->core);
    }
};

// ---- storage

// The slots are in property order and the bit set says which properties have one, so a slot's
// position is the number of held properties before it.
VITRANE_HOT bool ViewData::holds(PublishedProperty property) const
{
    const auto index = static_cast<unsigned>(property);
    return (held_[index / 64] >> (index % 64)) & 1;
}

VITRANE_HOT std::size_t ViewData::slotPosition(PublishedProperty property) const
{
    const auto index = static_cast<unsigned>(property);
    std::size_t position = detail::countOnes(held_[index / 64] & ((std::uint64_t{1} << (index % 64)) - 1));
    for (unsigned word = 0; word < index / 64; ++word)
        position += detail::countOnes(held_[word]);
    return position;
}

VITRANE_HOT const ViewData::Slot* ViewData::findSlot(PublishedProperty property) const
{
    return holds(property) ? &slots_[slotPosition(property)] : nullptr;
}

template <typename T> VITRANE_HOT NodeRead<T> ViewData::read(PublishedProperty property, const T& fallback) const
{
    const Slot* slot = findSlot(property);
    if constexpr (detail::storedInline<T>)
        return slot ? detail::loadFrom<T>(slot->bits) : fallback;
    else
        return slot ? static_cast<const detail::TypedBox<T>&>(*slot->box).value : fallback;
}

template <typename T> void ViewData::publish(PublishedProperty property, NodeRead<T> value) const
{
    if (const auto* core = publishers_ ? publishers_->find(property) : nullptr)
        static_cast<detail::NodePropertyCore<T>&>(*core->core).send(value);
}

template <typename T> void ViewData::write(PublishedProperty property, T&& value, const T& fallback)
{
    sendObjectWillChange();
    if (holds(property)) {
        auto& slot = slots_[slotPosition(property)];
        if constexpr (detail::storedInline<T>)
            detail::storeIn(slot.bits, value);
        else if constexpr (detail::keptOnce<T>)
            slot.hold(std::move(value));
        else
            static_cast<detail::TypedBox<T>&>(*slot.box).value = std::move(value);
    } else if (!detail::equalsDefault(value, fallback)) {
        // A value equal to the default takes no room.
        auto& slot = insertSlot(property);
        if constexpr (detail::storedInline<T>)
            detail::storeIn(slot.bits, value);
        else
            slot.hold(std::move(value));
    }
    if (publishers_)
        publishers_->sendCurrent(property);
    didWrite(property);
}

template <typename T>
void ViewData::modify(PublishedProperty property, const T& fallback, void* context, void (*change)(void*, T&))
{
    sendObjectWillChange();
    if (!holds(property)) {
        auto& slot = insertSlot(property);
        if constexpr (detail::storedInline<T>)
            detail::storeIn(slot.bits, fallback);
        else
            slot.box = std::make_unique<detail::TypedBox<T>>(fallback);
    }
    // The change is committed and delivered however it ends; it may write other properties of
    // this node meanwhile, so the slot is found again afterwards.
    struct Commit {
        ViewData& node;
        PublishedProperty property;
        T* inlineValue;
        ~Commit()
        {
            if constexpr (detail::storedInline<T>)
                detail::storeIn(node.slots_[node.slotPosition(property)].bits, *inlineValue);
            if (node.publishers_)
                node.publishers_->sendCurrent(property);
            node.didWrite(property);
        }
    };
    auto& slot = slots_[slotPosition(property)];
    if constexpr (detail::storedInline<T>) {
        T value = detail::loadFrom<T>(slot.bits);
        Commit commit{*this, property, &value};
        change(context, value);
    } else {
        T& value = slot.template owned<T>();
        Commit commit{*this, property, nullptr};
        change(context, value);
    }
}

namespace detail {
// Sends a node's current value of a property to the subscribers of its core.
template <typename T> void sendCurrentValue(NodePropertyCoreBase& base)
{
    auto& typed = static_cast<NodePropertyCore<T>&>(base);
    // Node and reader taken apart first: GCC's undefined-behaviour checks misread
    // `typed.node->*typed.read` as an access through the reader's code address.
    const ViewData* node = typed.node;
    const auto read = typed.read;
    if (node)
        typed.send((node->*read)());
}
} // namespace detail

template <typename T>
NodePropertyPublisher<T> ViewData::publisher(PublishedProperty property, NodeRead<T> (ViewData::*reader)() const) const
{
    if (!publishers_)
        publishers_ = std::make_unique<Publishers>();
    if (const auto* existing = publishers_->find(property))
        return NodePropertyPublisher<T>(std::static_pointer_cast<detail::NodePropertyCore<T>>(existing->core));
    auto core = std::make_shared<detail::NodePropertyCore<T>>();
    core->node = this;
    core->read = reader;
    publishers_->cores.push_back({property, core, &detail::sendCurrentValue<T>});
    return NodePropertyPublisher<T>(std::move(core));
}

} // namespace vitrane::ui
