#pragma once

// The live tree behind a description: one element per description node, with
// components expanded into their bodies. It keeps what must last between
// evaluations (state, subscriptions, scroll offsets) and what layout and
// drawing produce (sizes, global frames). Internal to platform/ui.

#include <algorithm>
#include <any>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/description/ViewNode.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/OwnedList.h"
#include "platform/ui/runtime/EnvironmentValues.h"
#include "platform/ui/runtime/ProposedSize.h"

namespace platform::ui {

class TextLayout;
class DecodedImage;
class Reconciler;
struct Element;
struct Motion;

namespace detail {
// Shared by an element and the handles that point at it (invalidators); the
// element clears it when it goes away.
struct ElementToken {
    Element* element = nullptr;
    Reconciler* reconciler = nullptr;
};
} // namespace detail

// A few recent proposals and the sizes chosen for them, oldest first. Most elements keep none (the
// wrappers that hand a proposal on) or one: one entry lives in the element, the others in a block
// made when a second comes (and grown by half, a cell of nested stacks holding about ten). A
// missing length is kept as NaN (a proposal never holds one: layout turns NaN into "missing").
class LayoutCache {
public:
    const Size* find(const ProposedSize& proposal) const
    {
        if (count_ == 0) {
            return nullptr;
        }
        const Entry key = Entry::of(proposal, {});
        if (first_.matches(key)) {
            return &first_.size;
        }
        for (std::uint32_t i = 0; i + 1 < count_; ++i) {
            if (more_[i].matches(key)) {
                return &more_[i].size;
            }
        }
        return nullptr;
    }
    // Adds an entry, the oldest going first once `capacity` are held.
    void add(const ProposedSize& proposal, Size size, std::size_t capacity)
    {
        if (count_ >= capacity && count_ > 0) {
            dropOldest();
        }
        const Entry entry = Entry::of(proposal, size);
        if (count_ == 0) {
            first_ = entry;
        } else {
            const std::uint32_t index = count_ - 1;
            if (index == room_) {
                grow(static_cast<std::uint32_t>(std::max<std::size_t>(capacity, 2) - 1));
            }
            more_[index] = entry;
        }
        ++count_;
    }
    void clear()
    {
        count_ = 0;
        room_ = 0;
        more_.reset();
    }
    std::size_t size() const { return count_; }

private:
    struct Entry {
        double width = 0;
        double height = 0;
        Size size;
        static Entry of(const ProposedSize& proposal, Size size)
        {
            constexpr double missing = std::numeric_limits<double>::quiet_NaN();
            return {proposal.width.value_or(missing), proposal.height.value_or(missing), size};
        }
        static bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
        bool matches(const Entry& key) const { return same(width, key.width) && same(height, key.height); }
    };
    // Room for more entries in the block, up to `most`.
    void grow(std::uint32_t most)
    {
        const std::uint32_t room = std::min(std::max(room_ + 1, room_ + room_ / 2), most);
        auto more = std::make_unique<Entry[]>(room);
        std::copy(more_.get(), more_.get() + room_, more.get());
        more_ = std::move(more);
        room_ = room;
    }
    void dropOldest()
    {
        if (count_ > 1) {
            first_ = more_[0];
            std::copy(more_.get() + 1, more_.get() + count_ - 1, more_.get());
        }
        --count_;
    }

    Entry first_{};
    std::uint32_t count_ = 0;
    std::uint32_t room_ = 0;
    std::unique_ptr<Entry[]> more_;
};

// One entry of a lazy stack or grid: a child after groups, for-each and
// sections joined the container. Entries are built into elements only when
// layout finds them near the visible area.
struct LazyItem {
    enum class Role : std::uint8_t { plain, header, footer };
    View view;
    ViewId id;
    bool forEachItem = false;
    Role role = Role::plain;
    int section = -1;
};

// What a lazy container knows about all its entries, built or not.
struct LazyState {
    std::vector<LazyItem> items;
    // The entry each element of `children` shows, in increasing order.
    std::vector<std::size_t> built;
    // Each entry's length along the axis when it was last measured (NaN: never),
    // for the cross-axis proposal in `measuredAcross`.
    std::vector<double> lengths;
    std::optional<double> measuredAcross;
    bool measuredOnce = false;
    // The part of the container the window showed at the last placement (along
    // its axis, from its start); the next measurement builds around it.
    std::optional<std::pair<double, double>> visible;
    // Where each entry's line starts and how long it is along the axis (measured or estimated)
    // as the last layout saw it: scrolling to an entry not built starts from there.
    std::vector<double> starts;
    std::vector<double> extents;
};

// What few elements need, kept out of the others' way.
// Every node of a page may receive values, so this record is kept small: what only geometry
// readers, presentations and preference readers keep is held on its own.
struct ElementHooks {
    struct Readers {
        // Geometry readers: the proxy the content was last built with.
        std::unique_ptr<GeometryProxy> geometry;
        // Presentations: the subscription to their binding's changes.
        std::unique_ptr<Subscription> bindingChanges;
        // onPreferenceChange and scroll offset readers: the value last reported.
        std::unique_ptr<ErasedValue> lastPreference;
    };
    std::unique_ptr<Readers> readers;
    Readers& ensureReaders()
    {
        if (!readers) {
            readers = std::make_unique<Readers>();
        }
        return *readers;
    }
    // Elements other than components: the element's token, once asked for (Element::token).
    std::shared_ptr<detail::ElementToken> token;
    // Value receivers and preference writers around the element's view (isAttachment()): they
    // make no element of their own. This is the outermost of their description nodes; its chain
    // of modifiers leads to the element's own node. Their actions are read from there when a
    // value comes, so the latest description's action runs.
    std::shared_ptr<const ViewNode> attached;
    // The receivers' subscriptions, made when the element appears and cancelled when it goes
    // (whether they are connected is the element's flag `attachedConnected`).
    Subscription attachedSubscription;
};

// Whether a modifier node makes no element of its own but is kept by its content's element
// (ElementHooks::attached): value receivers and preference writers, which neither lay out, draw
// nor take input, and which nearly every node of a page carries.
inline bool isAttachment(const ViewNode& node)
{
    if (node.kind != ViewKind::modified) {
        return false;
    }
    const Modifier& modifier = node.as<ModifiedPayload>().modifier;
    return modifier.as<OnReceiveModifier>() || modifier.as<PreferenceModifier>();
}

// Calls `f` with each attachment of a chain (outermost first) and returns the node they wrap.
template <typename F> const ViewNode* forEachAttachment(const ViewNode* node, F&& f)
{
    while (node && isAttachment(*node)) {
        const auto& payload = node->as<ModifiedPayload>();
        f(payload.modifier);
        node = &payload.content.node();
    }
    return node;
}

// What a scroll view keeps: how far the content is scrolled and how big it is; how far a drag
// pulls the content past its edges (drawn and hit there, the offset staying within the edges; it
// springs back when let go), and when a person last scrolled it (seconds of the animation clock;
// its indicators show for a while after).
struct ScrollState {
    Point contentOffset;
    Size contentSize;
    Point overscroll;
    double scrolledAt = -infinity;
};

// The keys of the preference writers in a subtree, as they are gathered: nearly always one or two,
// held in place.
class PreferenceKeys {
public:
    const void* const* begin() const { return more_ ? more_->data() : few_.data(); }
    const void* const* end() const { return begin() + size(); }
    std::size_t size() const { return more_ ? more_->size() : count_; }
    bool empty() const { return size() == 0; }
    bool contains(const void* key) const { return std::find(begin(), end(), key) != end(); }
    void push_back(const void* key)
    {
        if (more_) {
            more_->push_back(key);
        } else if (count_ < few_.size()) {
            few_[count_++] = key;
        } else {
            more_ = std::make_unique<std::vector<const void*>>(few_.begin(), few_.end());
            more_->push_back(key);
        }
    }

private:
    std::array<const void*, 2> few_{};
    std::uint32_t count_ = 0;
    std::unique_ptr<std::vector<const void*>> more_;
};

// The keys of the preference writers in an element's subtree, in the order gathered. Every
// ancestor of a writer holds its key, so a page's elements hold the same few lists by the ten
// thousand: each distinct list is made once and shared (a program has a handful of preference
// keys, so there are few lists; they last as long as the program).
class PreferenceKeySet {
public:
    PreferenceKeySet() = default;
    // The shared list holding `keys` in their order; empty keys make the empty set.
    static PreferenceKeySet of(const PreferenceKeys& keys);

    const void* const* begin() const { return list_ ? list_->data() : nullptr; }
    const void* const* end() const { return list_ ? list_->data() + list_->size() : nullptr; }
    std::size_t size() const { return list_ ? list_->size() : 0; }
    bool empty() const { return list_ == nullptr; }
    bool contains(const void* key) const { return std::find(begin(), end(), key) != end(); }
    // Whether this set holds exactly `keys`, in their order.
    bool holdsExactly(const PreferenceKeys& keys) const
    {
        return size() == keys.size() && std::equal(keys.begin(), keys.end(), begin());
    }
    // Equal sets are the same list.
    friend bool operator==(const PreferenceKeySet&, const PreferenceKeySet&) = default;

private:
    explicit PreferenceKeySet(const std::vector<const void*>* list)
        : list_(list)
    {
    }
    const std::vector<const void*>* list_ = nullptr;
};

// The preference values last combined for an element's subtree, by key: kept while nothing in it
// was rebuilt or placed again (an anchored value depends on the frame). Made when a pass that
// combines preferences first asks the element.
struct ElementPreferences {
    std::vector<std::pair<const void*, ErasedValue>> cache;
};

// An element's explicit identity. Held alone while it is all an element keeps out of the way (a
// for-each item's identity: a page's every node may have one), else as part of ElementExtras.
struct ElementIdentity {
    ViewId id;
    // This is the start of an ElementExtras.
    bool extended = false;
};

// Where each child's subtree can draw, relative to the child's frame, kept by a container of many
// children so that the display list leaves out the subtrees away from the visible area without
// walking them (DisplayListBuilder). An entry holds while its child's `paintExtentCurrent` is set.
struct ChildPaintExtents {
    struct Entry {
        const Element* child = nullptr;
        // The union of the rectangles its drawing is tested against; empty when it draws nothing.
        Rect reach;
        // False where the frames do not tell (motion, transforms, departing children): walked.
        bool known = false;
    };
    std::vector<Entry> entries;
};

// What few elements keep, out of the way of the tens of thousands that never need it: a page's
// element count times this is memory touched for nothing.
struct ElementExtras : ElementIdentity {
    ElementExtras();
    ElementExtras(const ElementExtras&) = delete;
    ElementExtras& operator=(const ElementExtras&) = delete;
    ~ElementExtras();

    ScrollState scroll;
    int selection = -1;
    std::vector<std::unique_ptr<Element>> departing;
    // Lazy stacks and grids: their entries.
    std::unique_ptr<LazyState> lazy;
    // Values on their way to new targets, a transition, matched geometry; null while still.
    std::unique_ptr<Motion> motion;
    // Containers of many children: where each child's subtree draws.
    std::unique_ptr<ChildPaintExtents> childPaintExtents;
};

namespace detail {
// Lets go of an identity or of the extras it starts.
struct ElementIdentityDelete {
    void operator()(ElementIdentity* record) const noexcept;
};
} // namespace detail

struct Element {
    Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;
    ~Element();

    // Elements are taken from a pool of element-sized blocks (BlockPool.h): a page makes them by
    // the ten thousand. Sanitizer builds give each its own allocation, so that a use after free
    // is still caught.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    // The description this element shows: set with `setNode`, which keeps its kind beside the flags.
    std::shared_ptr<const ViewNode> node;
    Element* parent = nullptr;
    int depth = 0;
    // The element's flags, one bit each beside the depth and the kind of what is drawn (a page
    // has tens of thousands of elements).
    // The id is a for-each item's and names this element; an id found through
    // modifiers names the view its id modifier wraps instead.
    bool forEachItem : 1 = false;
    // What this element and everything in `children` below it hold that the passes after layout
    // look for: views reading preferences or scroll offsets, and the keys of preference
    // writers. Kept current by the reconciler so that those passes skip subtrees holding none.
    bool subtreeHasReaders : 1 = false;
    // The picture is being decoded; the element is laid out again when it is ready.
    bool imagePending : 1 = false;
    // Whether the view is on show: it appeared (its appear actions ran, its
    // onReceive is connected) and has not disappeared. A view-that-fits shows
    // only the child it chose; a lazy container only the entries in view.
    bool shown : 1 = false;
    // Lazy entries: whether the entry lies in the visible area.
    bool inView : 1 = false;
    // A section header or footer pinned to the visible edge: drawn above its siblings.
    bool pinned : 1 = false;
    // This element was removed and only shows its transition.
    bool departed : 1 = false;
    // The surface of a presentation (children[1] of its presentation modifier): laid out,
    // drawn and hit above the window, not where its presenter is.
    bool presentedSurface : 1 = false;
    // The frames of this element and its subtree are still those of its last placement: nothing
    // in it was rebuilt or measured anew since. Layout skips such a subtree when it gets the same
    // frame and proposal again. Cleared with the layout cache (along the changed path).
    bool placementCurrent : 1 = false;
    // The subtree holds views whose placement depends on more than their frame and proposal
    // (scroll offsets, geometry readers, lazy and view-that-fits choices, matched geometry,
    // presentations): layout always goes down to them.
    bool subtreePlacementSensitive : 1 = false;
    // The subtree holds a custom layout, which places its subviews in its bounds as it likes.
    bool subtreeHasCustomLayout : 1 = false;
    // A z-index modifier on this element or down its chain of modifiers, components and
    // type-erased views (where `LayoutEngine::zIndex` looks): an element without one paints at 0.
    bool zIndexInChain : 1 = false;
    // `preferences->cache` may hold values (`preferenceCache()` was asked for since the last clear).
    bool preferenceCacheHeld : 1 = false;
    // Where this subtree can draw, as the display list keeps it for the children of a container of
    // many (`ChildPaintExtents`), still holds: nothing in it was placed afresh, described anew or
    // set moving since it was measured. Moves keep it: it is kept relative to the frames. Set only
    // where the whole subtree is set (clearing stops at the first element already clear).
    bool paintExtentCurrent : 1 = false;
    // The receivers among the attachments (ElementHooks::attached) were connected for this showing.
    bool attachedConnected : 1 = false;
    // The layout pass that last placed the element (0: never). Beside the flags, the children and
    // the frame: a scroll moves every frame of its content at each of its frames, and a walk
    // over them then reads no other part of each element.
    std::uint32_t placedPass = 0;

private:
    // What `drawn_` holds: text elements keep their laid-out text there, image elements their
    // picture, or while it is decoded the size its file announced (one slot: no element has two).
    enum class Drawn : std::uint8_t { none, text, image, announced };
    Drawn drawnKind_ = Drawn::none;
    // `node->kind`, and a modifier's kind (`Modifier::index`), which every walk over the elements
    // reads: kept here, so that the walks read no description.
    ViewKind kind_ = ViewKind::empty;
    static constexpr std::uint8_t noModifier = 0xff;
    std::uint8_t modifierIndex_ = noModifier;
    static_assert(std::variant_size_v<Modifier::Value> < noModifier);
    std::shared_ptr<const void> drawn_;

public:
    // Containers: the children in order (groups and for-each flattened at layout).
    // Modifiers: children[0] is the content, children[1] a background or overlay view.
    OwnedList<Element> children;
    Rect frame; // in global coordinates, after placement (offsets and scrolling included)
    // The environment this node sees (a modifier's content keeps the one it hands down).
    EnvironmentValues environment;
    // Explicit identity (for-each item or id modifier); empty for positional identity.
    const ViewId& id() const;
    void setId(const ViewId& id);
    // Set for component elements: state, dependencies, handles, and the element's token.
    std::unique_ptr<detail::ComponentState> component;
    // The handle that invalidators and deferred work hold (made by Reconciler::tokenFor; every
    // component has one): a component keeps it with its state, any other element in its hooks.
    detail::ElementToken* token() const;
    // Geometry readers, value receivers and preference readers only; made when first needed.
    std::unique_ptr<ElementHooks> hooks;
    ElementHooks& ensureHooks()
    {
        if (!hooks) {
            hooks = std::make_unique<ElementHooks>();
        }
        return *hooks;
    }
    // The values last combined for this subtree: made when first asked for, let go when the
    // subtree holds no preference writer.
    std::unique_ptr<ElementPreferences> preferences;
    // The keys of the preference writers in the subtree (kept by the reconciler).
    const PreferenceKeySet& subtreePreferenceKeys() const { return preferenceKeys_; }
    void setSubtreePreferenceKeys(PreferenceKeySet keys)
    {
        if (keys.empty()) {
            preferences.reset();
            preferenceCacheHeld = false;
        }
        preferenceKeys_ = keys;
    }
    // The attachments around this element's view (ElementHooks::attached); null: none.
    const ViewNode* attached() const { return hooks ? hooks->attached.get() : nullptr; }
    bool holdsPreference(const KeyInfo& key) const { return preferenceKeys_.contains(key.id); }
    // The values last combined for this subtree (see ElementPreferences).
    std::vector<std::pair<const void*, ErasedValue>>& preferenceCache()
    {
        if (!preferences) {
            preferences = std::make_unique<ElementPreferences>();
        }
        preferenceCacheHeld = true;
        return preferences->cache;
    }
    void clearPreferenceCache()
    {
        // Known from the element itself: layout clears the caches of elements by the thousand.
        if (preferenceCacheHeld) {
            preferences->cache.clear();
            preferenceCacheHeld = false;
        }
    }

    // Layout results: a few recent proposals and the sizes chosen for them.
    LayoutCache layoutCache;

private:
    PreferenceKeySet preferenceKeys_;

public:
    // The proposal of the last placement (a missing length kept as NaN, which no proposal holds:
    // half the room of two optional lengths).
    ProposedSize placedProposal() const
    {
        return {std::isnan(placedWidth_) ? std::nullopt : std::optional<double>(placedWidth_),
            std::isnan(placedHeight_) ? std::nullopt : std::optional<double>(placedHeight_)};
    }
    void setPlacedProposal(const ProposedSize& proposal)
    {
        placedWidth_ = proposal.width.value_or(std::numeric_limits<double>::quiet_NaN());
        placedHeight_ = proposal.height.value_or(std::numeric_limits<double>::quiet_NaN());
    }
    // Text elements: the text laid out for the last placement; none until then.
    const TextLayout* textLayout() const
    {
        return drawnKind_ == Drawn::text ? static_cast<const TextLayout*>(drawn_.get()) : nullptr;
    }
    std::shared_ptr<const TextLayout> sharedTextLayout() const
    {
        return drawnKind_ == Drawn::text ? std::static_pointer_cast<const TextLayout>(drawn_) : nullptr;
    }
    void setTextLayout(std::shared_ptr<const TextLayout> layout)
    {
        drawnKind_ = layout ? Drawn::text : Drawn::none;
        drawn_ = std::move(layout);
    }
    void resetTextLayout()
    {
        if (drawnKind_ == Drawn::text) {
            setTextLayout(nullptr);
        }
    }
    // Image elements: the picture as the image loader has it (possibly still decoding).
    const DecodedImage* image() const
    {
        return drawnKind_ == Drawn::image ? static_cast<const DecodedImage*>(drawn_.get()) : nullptr;
    }
    std::shared_ptr<const DecodedImage> sharedImage() const
    {
        return drawnKind_ == Drawn::image ? std::static_pointer_cast<const DecodedImage>(drawn_) : nullptr;
    }
    void setImage(std::shared_ptr<const DecodedImage> picture)
    {
        drawnKind_ = picture ? Drawn::image : Drawn::none;
        drawn_ = std::move(picture);
    }
    void resetImage()
    {
        if (drawnKind_ == Drawn::image || drawnKind_ == Drawn::announced) {
            setImage(nullptr);
        }
    }
    // Image elements whose picture is being decoded: its size in pixels as the file's header
    // announced it, when a check of the file read it (ImageLoader::request).
    const Size* announcedImageSize() const
    {
        return drawnKind_ == Drawn::announced ? static_cast<const Size*>(drawn_.get()) : nullptr;
    }
    void setAnnouncedImageSize(std::shared_ptr<const Size> size)
    {
        drawnKind_ = size ? Drawn::announced : Drawn::none;
        drawn_ = std::move(size);
    }
    // Scroll views, views-that-fit and views with departing children only; made when first needed.
    // An element with an explicit identity and nothing else keeps only that (ElementIdentity).
    std::unique_ptr<ElementIdentity, detail::ElementIdentityDelete> extras;
    ElementExtras* more() const
    {
        return extras && extras->extended ? static_cast<ElementExtras*>(extras.get()) : nullptr;
    }
    ElementExtras& ensureExtras();
    // Scroll views: what scrolling keeps (made on first use; read as zero on any other view).
    ScrollState& scroll();
    const ScrollState& scroll() const;
    // View-that-fits: the child shown (-1: none).
    int selection() const;
    void setSelection(int index);
    // Children removed in an animated change: drawn (above the others) until their transition
    // ends, then let go. They take no input and are not laid out again.
    const std::vector<std::unique_ptr<Element>>& departing() const;
    // The list to add departing children to or take them from.
    std::vector<std::unique_ptr<Element>>& departingList();
    // Lazy stacks and grids: their entries; `children` holds the built ones. None for other views.
    LazyState* lazy() const { return more() ? more()->lazy.get() : nullptr; }
    LazyState& ensureLazy()
    {
        auto& state = ensureExtras().lazy;
        if (!state) {
            state = std::make_unique<LazyState>();
        }
        return *state;
    }

    // Values on their way to new targets, a transition, matched geometry; null while still.
    Motion* motion() const { return more() ? more()->motion.get() : nullptr; }
    Motion& ensureMotion();
    void clearMotion();
    // Where the reconciler noted the changes of its current update pass that touch this element
    // (one past the index of its entry; 0: none). Only the elements on the paths of a pass's
    // changes have an entry, and the entry names its element: a mark of an earlier pass finds
    // none.
    std::uint32_t changeMark = 0;
    // The update pass that made the element (the layout pass that last placed it is beside its frame).
    std::uint32_t bornPass = 0;

    double placedWidth_ = std::numeric_limits<double>::quiet_NaN();
    double placedHeight_ = std::numeric_limits<double>::quiet_NaN();

    void setNode(std::shared_ptr<const ViewNode> description)
    {
        if (description != node) {
            invalidatePaintExtent();
        }
        kind_ = description ? description->kind : ViewKind::empty;
        modifierIndex_ = kind_ == ViewKind::modified
            ? static_cast<std::uint8_t>(description->as<ModifiedPayload>().modifier.index())
            : noModifier;
        node = std::move(description);
    }
    ViewKind kind() const
    {
        assert(node && node->kind == kind_);
        return kind_;
    }
    // A link of a view's chain, which hands its content on: a modifier, a component, a
    // type-erased view.
    bool isChainLink() const
    {
        return kind() == ViewKind::modified || kind() == ViewKind::component || kind() == ViewKind::anyView;
    }
    const Modifier* modifier() const
    {
        assert(kind() != ViewKind::modified || node->as<ModifiedPayload>().modifier.index() == modifierIndex_);
        return kind() == ViewKind::modified ? &node->as<ModifiedPayload>().modifier : nullptr;
    }
    template <typename M> const M* modifierAs() const
    {
        // The kind is known without reading the description, which lies elsewhere in memory.
        if (modifierIndex_ != Modifier::indexOf<M>()) {
            return nullptr;
        }
        return modifier()->as<M>();
    }
    // Something in this subtree may draw elsewhere now: it and every container above it measure
    // where their subtrees draw again.
    void invalidatePaintExtent()
    {
        for (Element* e = this; e && e->paintExtentCurrent; e = e->parent) {
            e->paintExtentCurrent = false;
        }
    }
    void clearLayout()
    {
        layoutCache.clear();
        placementCurrent = false;
        clearPreferenceCache();
    }
};

inline void detail::ElementIdentityDelete::operator()(ElementIdentity* record) const noexcept
{
    if (record->extended) {
        delete static_cast<ElementExtras*>(record);
    } else {
        delete record;
    }
}

inline ElementExtras& Element::ensureExtras()
{
    if (ElementExtras* present = more()) {
        return *present;
    }
    auto* made = new ElementExtras();
    if (extras) {
        made->id = std::move(extras->id);
    }
    extras.reset(made);
    return *made;
}

inline detail::ElementToken* Element::token() const
{
    if (component) {
        return component->token.get();
    }
    return hooks ? hooks->token.get() : nullptr;
}

inline const ViewId& Element::id() const
{
    static const ViewId none;
    return extras ? extras->id : none;
}

inline void Element::setId(const ViewId& id)
{
    if (extras) {
        if (id.isEmpty() && !extras->extended) {
            extras.reset();
        } else {
            extras->id = id;
        }
    } else if (!id.isEmpty()) {
        extras.reset(new ElementIdentity{id});
    }
}

inline ScrollState& Element::scroll()
{
    return ensureExtras().scroll;
}

inline const ScrollState& Element::scroll() const
{
    static const ScrollState still;
    return more() ? more()->scroll : still;
}

inline int Element::selection() const
{
    return more() ? more()->selection : -1;
}

inline void Element::setSelection(int index)
{
    if (more() || index != -1) {
        ensureExtras().selection = index;
    }
}

inline const std::vector<std::unique_ptr<Element>>& Element::departing() const
{
    static const std::vector<std::unique_ptr<Element>> none;
    return more() ? more()->departing : none;
}

inline std::vector<std::unique_ptr<Element>>& Element::departingList()
{
    invalidatePaintExtent();
    return ensureExtras().departing;
}

} // namespace platform::ui
