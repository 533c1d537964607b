#pragma once

#include <any>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/coding/Codable.h"
#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "foundation/utilities/UUID.h"
#include "platform/reactive/ObservableObject.h"
#include "viewengine/properties/TextTokens.h"
#include "viewengine/properties/ViewType.h"

// The node names the types of its properties; their definitions are needed only where values are
// used, so this header, which nearly every view-engine file includes, stays light.
namespace platform::ui {
enum class Axis : std::uint8_t;
enum class ContentSizeCategory : std::uint8_t;
} // namespace platform::ui

namespace vitrane::ui {

struct AccessibilityInfo;
enum class AccessibilityVisibility;
struct Action;
enum class ActivityIndicatorStyle;
struct AlertInfo;
struct AnimationInfo;
enum class AxisOptions;
struct BackgroundImageInfo;
enum class BackgroundStyle;
struct BentoViewConfiguration;
struct BindingConfiguration;
enum class BlurEffectStyle;
enum class ButtonPressStyle;
struct CascadeAnimationInfo;
struct ClipStyle;
struct CollectionViewConfiguration;
class ColorInfo;
enum class ColorScheme;
enum class ColorSchemeScope;
struct ConditionalViewConfiguration;
struct ContentAction;
struct ContentMargin;
struct CSSStyleOverrides;
struct CustomModalPresentationInfo;
struct CustomPickerStyle;
struct DateInfo;
enum class DeviceOrientation;
struct DisclosureGroupConfiguration;
struct DynamicScrollingBehavior;
struct DynamicTypeSizeRange;
struct FallbackBindingProvider;
struct FlexibleFrameInfo;
class FontInfo;
enum class ForegroundStyle;
enum class FrameMode;
struct FrameProperty;
struct GradientInfo;
struct GradientStop;
struct GridViewConfiguration;
enum class ImageClass;
enum class MatchedGeometryProperty;
struct MenuConfiguration;
enum class ModalPresentationStyle;
struct MultiLevelPickerConfiguration;
struct NavigationInfo;
struct PaddingInfo;
struct PageTabInfo;
struct PickerConfiguration;
enum class PickerViewStyle;
enum class PickerViewType;
struct PointInfo;
struct QRCodeInfo;
enum class QVUIScrollBounceBehavior;
enum class QVUIToggleStyle;
struct ScaleInfo;
struct ScrollPositionActionInfo;
enum class ScrollViewTargetBehavior;
struct SelectionInfo;
struct ShadowInfo;
struct SliderContent;
class StateProperty;
struct StepperContent;
struct StringTokenBinding;
enum class TextAlignmentOption;
enum class UnitPointInfo;
struct TextGeneratorConfiguration;
struct TransitionInfo;
enum class VideoLayout;
enum class VideoType;
struct ViewContext;
struct WebViewInfo;
struct RepeatingViewConfiguration;
struct UserEvent;
template <typename Data> struct Variation;

using ContentSizeCategory = platform::ui::ContentSizeCategory;

class ViewData;
using ViewDataList = std::vector<std::shared_ptr<ViewData>>;
using ViewDataVariation = Variation<std::shared_ptr<ViewData>>;
using FrameOrientationVariations = std::map<DeviceOrientation, FrameProperty>;

// Numbers, Booleans and enumerations are read as values, everything else as a reference to the
// stored value (or to the shared default while the node holds none).
template <typename T> using NodeRead = std::conditional_t<std::is_arithmetic_v<T> || std::is_enum_v<T>, T, const T&>;

namespace detail {
// The rows of the property table by kind; the node's counts are made from them.
struct NodeRowCounts {
    std::size_t properties = 0; // child lists included
    std::size_t keysWithoutProperty = 0;
};
constexpr NodeRowCounts nodeRowCounts()
{
    NodeRowCounts counts;
#define VITRANE_NODE_PROPERTY(number, Type, name, Name, key, ...) ++counts.properties;
#define VITRANE_NODE_KEY(name, key) ++counts.keysWithoutProperty;
#include "viewengine/node/ViewDataProperties.inc"
    return counts;
}

struct NodePropertyCoreBase {
    virtual ~NodePropertyCoreBase() = default;
    const ViewData* node = nullptr; // cleared when the node goes
};
template <typename T>
struct NodePropertyCore final : NodePropertyCoreBase, platform::detail::SubjectCore<T, platform::Never> {
    NodeRead<T> (ViewData::*read)() const = nullptr;
};
} // namespace detail

// The values of one property of one node: the current value first, then every value written.
template <typename T>
class NodePropertyPublisher : public platform::PublisherOperators<NodePropertyPublisher<T>, T, platform::Never> {
public:
    explicit NodePropertyPublisher(std::shared_ptr<detail::NodePropertyCore<T>> core)
        : core_(std::move(core))
    {
    }
    void subscribe(const platform::AnySubscriber<T, platform::Never>& subscriber) const
    {
        core_->subscribe(subscriber, [core = core_.get()]() -> std::optional<T> {
            const ViewData* node = core->node;
            if (!node)
                return std::nullopt;
            const auto read = core->read;
            return std::optional<T>((node->*read)());
        });
    }

private:
    std::shared_ptr<detail::NodePropertyCore<T>> core_;
};

// One node of a page's view tree: its kind, its identity and its published properties (a row each
// in ViewDataProperties.inc, which every count and list below is made from), coded as one JSON
// object. Nodes are shared by reference (a child list holds its children) and hold no
// reference to their parent. Every view observes its node: a write of a published property
// announces objectWillChange once, before the value is stored, and then hands the value to the
// property's own publisher if somebody asked for it. Reads announce nothing and make nothing.
//
// A node stores only the properties that differ from a blank node (a short list sorted by
// property); the blank values live once, in shared defaults. A node is used from one thread at a
// time: built on one thread, it may be handed to the main thread, where the views observe it.
class ViewData : public platform::ObservableObject {
public:
    // The types the node nests.
    using AlertInfo = ui::AlertInfo;
    using ColorInfo = ui::ColorInfo;
    using ColorScheme = ui::ColorScheme;
    using ColorSchemeScope = ui::ColorSchemeScope;
    using DateInfo = ui::DateInfo;
    using FlexibleFrameInfo = ui::FlexibleFrameInfo;
    using FontInfo = ui::FontInfo;
    using GradientInfo = ui::GradientInfo;
    using GradientStop = ui::GradientStop;
    using ModalPresentationStyle = ui::ModalPresentationStyle;
    using CustomModalPresentationInfo = ui::CustomModalPresentationInfo;
    using NavigationInfo = ui::NavigationInfo;
    using PaddingInfo = ui::PaddingInfo;
    using PageTabInfo = ui::PageTabInfo;
    using PointInfo = ui::PointInfo;
    using QRCodeInfo = ui::QRCodeInfo;
    using ScaleInfo = ui::ScaleInfo;
    using SelectionInfo = ui::SelectionInfo;
    using ShadowInfo = ui::ShadowInfo;
    using SliderContent = ui::SliderContent;
    using StepperContent = ui::StepperContent;
    using TextAlignmentOption = ui::TextAlignmentOption;
    using TransitionInfo = ui::TransitionInfo;
    using UnitPointInfo = ui::UnitPointInfo;
    using VideoLayout = ui::VideoLayout;
    using VideoType = ui::VideoType;
    using ViewType = ui::ViewType;
    using WebViewInfo = ui::WebViewInfo;
    using AccessibilityVisibility = ui::AccessibilityVisibility;
    using ActivityIndicatorStyle = ui::ActivityIndicatorStyle;
    using BackgroundStyle = ui::BackgroundStyle;
    using BlurEffectStyle = ui::BlurEffectStyle;
    using ForegroundStyle = ui::ForegroundStyle;
    using ImageClass = ui::ImageClass;
    using MatchedGeometryProperty = ui::MatchedGeometryProperty;
    using QVUIToggleStyle = ui::QVUIToggleStyle;

    // The reverse-DNS identifier of the node type.
    static constexpr std::string_view typeIdentifier = "com.vastel.vitraneui.viewdata";

    // The published properties, numbered in declaration order from 0.
    enum class PublishedProperty : std::uint8_t {
        identifier = 0,
        viewType = 1,
#define VITRANE_NODE_PROPERTY(number, Type, name, Name, key, ...) name = (number)-1,
#include "viewengine/node/ViewDataProperties.inc"
        property = 174,
    };
    // The rows, the identifier, the kind and the runtime state.
    static constexpr std::size_t publishedPropertyCount = detail::nodeRowCounts().properties + 3;

    // The keys of the node's JSON object, in key order; each is named as in the JSON.
    enum class CodingKeys : std::uint8_t {
#define VITRANE_NODE_PROPERTY(number, Type, name, Name, key, ...) name = (key)-1,
#define VITRANE_NODE_KEY(name, key) name = (key)-1,
#include "viewengine/node/ViewDataProperties.inc"
    };
    static constexpr std::size_t codingKeyCount
        = detail::nodeRowCounts().properties + detail::nodeRowCounts().keysWithoutProperty;
    static std::string_view stringValue(CodingKeys key);
    // The key with exactly this name (case-sensitive, no trimming); none for any other text.
    static std::optional<CodingKeys> codingKey(std::string_view name);
    // Every key, in key order.
    static const std::array<CodingKeys, codingKeyCount>& allCodingKeys();

    // The node's lists of child nodes: the list properties, the four node lists of the alert and
    // the nodes of the conditional branches (read only, always last).
    enum class ChildList : std::uint8_t {
#define VITRANE_NODE_PROPERTY(number, Type, name, Name, key, ...)
#define VITRANE_NODE_CHILDREN(number, name, Name, key, update) name,
#include "viewengine/node/ViewDataProperties.inc"
        alertMessageViewData,
        alertPrimaryButtonViewData,
        alertSecondaryButtonViewData,
        alertTitleViewData,
        conditionalViewData,
    };
    static constexpr std::size_t childListCount = static_cast<std::size_t>(ChildList::conditionalViewData) + 1;
    // All child lists (walks may visit them in any order).
    static std::vector<ChildList> childViewKeyPaths();
    static bool isWritable(ChildList list)
    {
        return list != ChildList::conditionalViewData;
    }
    ViewDataList children(ChildList list) const;
    // Replaces a writable list through its property (one announcement); the read-only list of
    // the conditional branches is left as it is.
    void setChildren(ChildList list, ViewDataList nodes);

    // Walks and searches (ViewDataWalks.cpp) go through the child lists only: the nodes of the
    // variations are never reached, and the receiver itself is never visited nor tested. A node
    // object held in two lists is reached twice. Lists are taken in childViewKeyPaths() order,
    // each from index 0.

    // The body runs on every descendant, depth first, each node before its children. A node's
    // lists are read after the body ran on it, so children the body gives it are walked too.
    void visitDescendants(const std::function<void(ViewData&)>& body) const;
    // The same walk, ended by the first error a body gives; that error is the result.
    using Failable = std::optional<foundation::AnyError>;
    Failable visitDescendantsThrowing(const std::function<Failable(ViewData&)>& body) const;
    void visitChildren(const std::function<void(ViewData&)>& body) const;
    // The body runs once per child list (childListCount times), an empty list included.
    void forEachChildList(const std::function<void(const ViewDataList&)>& body) const;
    Failable forEachChildListThrowing(const std::function<Failable(const ViewDataList&)>& body) const;
    // Every direct child, list after list.
    ViewDataList allChildViews() const;

    // A node found below another, with the node whose child list holds it.
    struct DescendantMatch {
        std::shared_ptr<ViewData> match;
        const ViewData* parent = nullptr;
    };
    // The first descendant the predicate accepts. Within a list the children are all tested
    // before any is entered, and a list is searched to its full depth before the next list.
    std::optional<DescendantMatch> firstDescendant(const std::function<bool(const ViewData&)>& predicate) const;
    // The descendant whose identifier's text form (upper-case) is exactly this text.
    std::optional<DescendantMatch> descendant(std::string_view identifier) const;
    // The parent of the descendant of root that has this node's identifier.
    const ViewData* parent(const ViewData& root) const;
    // Whether a descendant has the other node's identifier.
    bool containsDescendant(const ViewData& other) const;

    // Brings this node in line with another in place (ViewDataUpdate.cpp), property by property
    // as each row's update rule says and in the order of the rules' steps: each property that
    // differs is assigned (and announced), the child lists, the alert and the video type always;
    // children are then shared, not copied. The identity, the kind, the view tags and ids, the
    // runtime state and a few editing settings stay. Updating from a node that holds this one
    // would make it its own descendant: that is refused (logged) and gives false.
    bool updateFromViewData(const ViewData& source);

    // A blank node: every property at its default, a new random identifier, kind empty.
    ViewData();
    // A node of the given kind with that kind's placeholder children.
    explicit ViewData(ViewType viewType);
    ~ViewData() override;

    // The shared blank node, made once (safely from any thread) and never changed. Variation
    // resolution counts a value as set only when it differs from this node's.
    static const ViewData& defaultNode();

    // The identity of the node object (not coded, differs between a node and its decoded copy).
    const ViewData* id() const
    {
        return this;
    }

    // The identity in data. It has no write of its own: assignNewIdentifier() replaces it.
    const foundation::UUID& identifier() const
    {
        return identifier_;
    }
    NodePropertyPublisher<foundation::UUID> identifierPublisher() const;
    // A new random identifier (announced); children keep theirs.
    void assignNewIdentifier();

    ViewType viewType() const
    {
        return viewType_;
    }
    void setViewType(ViewType viewType);
    NodePropertyPublisher<ViewType> viewTypePublisher() const;

    // The node's runtime state: a record of its own, never shared with another node (made on
    // first read).
    const std::shared_ptr<StateProperty>& property() const;
    void setProperty(std::shared_ptr<StateProperty> property);
    NodePropertyPublisher<std::shared_ptr<StateProperty>> propertyPublisher() const;

#define VITRANE_NODE_PROPERTY(number, Type, name, Name, key, ...)                                                      \
    NodeRead<Type> name() const;                                                                                       \
    void set##Name(Type value);                                                                                        \
    /* Changes the value in place: one announcement and one delivery, also when the change throws. */                  \
    template <typename Change> void modify##Name(Change&& change)                                                      \
    {                                                                                                                  \
        modify##Name##In(&change,                                                                                      \
            [](void* context, Type& value) { (*static_cast<std::remove_reference_t<Change>*>(context))(value); });     \
    }                                                                                                                  \
    NodePropertyPublisher<Type> name##Publisher() const;
#include "viewengine/node/ViewDataProperties.inc"

    // Whether somebody asked for the property's own publisher (reads never make one).
    bool hasPublisher(PublishedProperty property) const;

    // The tokens as a list of bindings, larger token first; writing a list is one write of
    // tokens, a later entry for a token replacing an earlier one.
    std::vector<StringTokenBinding> tokenBindings() const;
    void setTokenBindings(const std::vector<StringTokenBinding>& bindings);

    // Stamps a view key over the node and its subtree: a `view` node with another non-empty key
    // is skipped with everything below it, a `page` keeps its own key, and toggle labels, video
    // buttons and conditional branches are not entered.
    void assignViewKey(const std::string& key);

    // Reading and writing as JSON (the table is made from the property rows).
    static const foundation::coding::RecordCoding<ViewData>& coding();

    // Node levels a decoded tree may nest (child lists and variations alike): a deeper node fails
    // like a node that is not an object. Building, laying out and drawing a page recurse per view
    // on the main thread's stack, which in a sanitised debug build overflowed at about 120 levels
    // of stacks with their modifiers; this leaves room for richer levels.
    static constexpr int maximumNestingDepth = 64;
    // What one tree may make us hold, checked before and while it is decoded: its JSON text (a
    // 2,000-node page is about 1 MiB), its nodes (a page shows a few thousand; a collection's
    // entries are built from templates, not written out), and any one text in it. Past a limit
    // the whole tree is refused, the text by its size before it is parsed, the nodes as soon as
    // one too many is met.
    static constexpr std::size_t maximumTreeBytes = 8 * 1024 * 1024;
    static constexpr std::size_t maximumNodeCount = 50'000;
    static constexpr std::size_t maximumTextBytes = 1024 * 1024;
    // A tree from JSON text. Off the main thread the decoding runs on a thread of its own with an
    // 8 MiB stack, as deep trees need; on the main thread in place.
    static foundation::Result<std::shared_ptr<ViewData>, foundation::coding::CodingError> decodeTree(
        std::string_view text);

    // Equal when every published property is, the identifier among them and the child lists
    // compared deep; isRootView, the decoded general data and the debug prefix take no part.
    bool operator==(const ViewData& other) const;

    // The key of the node's runtime state: the kind, then the content and the name when not
    // empty, then the identifier, joined by points.
    std::string statePropertyKey() const;
    // The node at a position of `views` (or of the section, header and footer lists); a fresh
    // blank node, not inserted, for a position that does not exist.
    std::shared_ptr<ViewData> child(std::ptrdiff_t position) const;
    std::shared_ptr<ViewData> sectionContent(std::ptrdiff_t position) const;
    std::shared_ptr<ViewData> headerView(std::ptrdiff_t position) const;
    std::shared_ptr<ViewData> footerView(std::ptrdiff_t position) const;
    std::size_t childCount() const;
    bool isEmptyView() const;
    // The UI runtime's accessibility trait a view of this node's kind has by default (its word;
    // empty for kinds without one).
    std::string_view defaultAccessibilityTraits() const;
    // The node's JSON, pretty-printed with sorted keys; nothing (logged) when it cannot be written.
    std::optional<std::string> asData() const;
    // Name, kind, identifier and number of children, then each node of `views` one tab further
    // in (the children keep the prefix they are given).
    std::string debugDescription() const;

    // Plain fields: reading or writing them announces nothing.
    // Set by the page model on the root node of each page.
    bool isRootView = false;
    // The decoded general data (GeneralData.h, a cache filled on read); emptied by every write of
    // generalData.
    mutable std::any generalDataDecoded;
    // Indentation of the debug description.
    std::string debugDescriptionPrefix;

private:
    struct Slot;
    struct Publishers;

#define VITRANE_NODE_PROPERTY(number, Type, name, Name, key, ...)                                                      \
    void modify##Name##In(void* context, void (*change)(void*, Type&));
#include "viewengine/node/ViewDataProperties.inc"

    template <typename T> NodeRead<T> read(PublishedProperty property, const T& fallback) const;
    template <typename T> void write(PublishedProperty property, T&& value, const T& fallback);
    template <typename T>
    void modify(PublishedProperty property, const T& fallback, void* context, void (*change)(void*, T&));
    template <typename T> void publish(PublishedProperty property, NodeRead<T> value) const;
    template <typename T>
    NodePropertyPublisher<T> publisher(PublishedProperty property, NodeRead<T> (ViewData::*read)() const) const;
    bool holds(PublishedProperty property) const;
    std::size_t slotPosition(PublishedProperty property) const;
    Slot& insertSlot(PublishedProperty property);
    const Slot* findSlot(PublishedProperty property) const;
    void didWrite(PublishedProperty property);
    void addDefaultChildren(ViewType viewType);
    // Moves the node's child lists and variation nodes into `pending`, so that a deep tree is
    // released one node at a time instead of by recursion.
    void releaseChildrenInto(ViewDataList& pending);
    friend struct ViewDataCodingAccess;

    foundation::UUID identifier_ = foundation::UUID::random();
    ViewType viewType_ = ViewType::empty;
    mutable std::shared_ptr<StateProperty> property_;
    // Which properties the node holds, and their values in property order.
    std::array<std::uint64_t, (publishedPropertyCount + 63) / 64> held_{};
    std::vector<Slot> slots_;
    mutable std::unique_ptr<Publishers> publishers_;
};

} // namespace vitrane::ui

namespace boost::json {
class value;
} // namespace boost::json

namespace foundation::coding {
class Decoder;
class Encoder;
template <typename T> struct Coder;
} // namespace foundation::coding

// A node is coded by its table, counting the node levels on the way in.
template <> struct foundation::coding::Coder<vitrane::ui::ViewData> {
    static bool decode(const boost::json::value& json, vitrane::ui::ViewData& out, Decoder& decoder);
    static bool encode(const vitrane::ui::ViewData& value, boost::json::value& out, Encoder& encoder);
};
