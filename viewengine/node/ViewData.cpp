#include "viewengine/node/ViewData.h"

#include <cstring>
#include <utility>

#include "foundation/coding/Coding.h"
#include "viewengine/engine/Logger.h"
#include "viewengine/node/DefaultSubviews.h"
#include "viewengine/node/SameNode.h"
#include "viewengine/node/ViewDataStorage.h"
#include "viewengine/node/ViewDataTypes.h"

namespace vitrane::ui {

namespace {

// The keys by position in key order; every position is taken exactly once.
constexpr std::array<std::string_view, ViewData::codingKeyCount> keyNames = [] {
    std::array<std::string_view, ViewData::codingKeyCount> names{};
#define VITRANE_NODE_PROPERTY(number, Type, name, Name, key, ...) names[(key)-1] = #name;
#define VITRANE_NODE_KEY(name, key) names[(key)-1] = #name;
#include "viewengine/node/ViewDataProperties.inc"
    return names;
}();

constexpr bool everyKeyNamed()
{
    for (const auto name : keyNames) {
        if (name.empty())
            return false;
    }
    return true;
}
static_assert(everyKeyNamed(), "each key position needs exactly one row");

// Each property number is taken exactly once: by a row, the identifier, the kind or the runtime
// state. A number past the count does not compile.
constexpr bool everyPropertyNumbered()
{
    std::array<int, ViewData::publishedPropertyCount> taken{};
    ++taken[static_cast<std::size_t>(ViewData::PublishedProperty::identifier)];
    ++taken[static_cast<std::size_t>(ViewData::PublishedProperty::viewType)];
    ++taken[static_cast<std::size_t>(ViewData::PublishedProperty::property)];
#define VITRANE_NODE_PROPERTY(number, Type, name, Name, key, ...) ++taken[(number)-1];
#include "viewengine/node/ViewDataProperties.inc"
    for (const int count : taken) {
        if (count != 1)
            return false;
    }
    return true;
}
static_assert(everyPropertyNumbered(), "each property number needs exactly one row");

} // namespace

// ---- storage

ViewData::Slot& ViewData::insertSlot(PublishedProperty property)
{
    const auto position = slotPosition(property);
    const auto index = static_cast<unsigned>(property);
    held_[index / 64] |= std::uint64_t{1} << (index % 64);
    return *slots_.emplace(slots_.begin() + static_cast<std::ptrdiff_t>(position));
}

bool ViewData::hasPublisher(PublishedProperty property) const
{
    return publishers_ && publishers_->find(property);
}

void ViewData::didWrite(PublishedProperty property)
{
    if (property == PublishedProperty::generalData)
        generalDataDecoded.reset();
}

// ---- construction

// The blank values are fixed; the shared disclosure group default can change, so each node copies
// it as it is made, taking room only while it differs from the blank value. The decoder starts
// from a node made here, so a node without a usable configuration gets it too.
ViewData::ViewData()
{
    if (auto configuration = DisclosureGroupConfiguration::changedDefaultValue()) {
        insertSlot(PublishedProperty::disclosureGroupConfiguration).box
            = std::make_unique<detail::TypedBox<DisclosureGroupConfiguration>>(std::move(*configuration));
    }
}

ViewData::ViewData(ViewType viewType)
    : ViewData()
{
    setViewType(viewType);
    addDefaultChildren(viewType);
    switch (viewType_) {
    case ViewType::rectangle:
    case ViewType::spacer:
    case ViewType::divider:
        setAccessibilityVisibility(AccessibilityVisibility::disabled);
        break;
    default:
        break;
    }
}

ViewData::~ViewData()
{
    if (publishers_) {
        for (auto& entry : publishers_->cores)
            entry.core->node = nullptr;
    }
    // A node that is the last owner of its children releases the whole subtree level by level,
    // so a deep tree does not take one stack frame per level.
    ViewDataList pending;
    releaseChildrenInto(pending);
    while (!pending.empty()) {
        auto node = std::move(pending.back());
        pending.pop_back();
        if (node && node.use_count() == 1)
            node->releaseChildrenInto(pending);
    }
}

void ViewData::releaseChildrenInto(ViewDataList& pending)
{
    const auto take = [&](ViewDataList& nodes) {
        for (auto& node : nodes)
            pending.push_back(std::move(node));
        nodes.clear();
    };
#define VITRANE_NODE_PROPERTY(number, Type, name, Name, key, ...)
#define VITRANE_NODE_CHILDREN(number, name, Name, key, update)                                                         \
    if (holds(PublishedProperty::name))                                                                                \
        take(static_cast<detail::TypedBox<ViewDataList>&>(*slots_[slotPosition(PublishedProperty::name)].box).value);
#include "viewengine/node/ViewDataProperties.inc"
    if (holds(PublishedProperty::variations)) {
        auto& variations = static_cast<detail::TypedBox<std::vector<ViewDataVariation>>&>(
            *slots_[slotPosition(PublishedProperty::variations)].box)
                               .value;
        for (auto& variation : variations)
            pending.push_back(std::move(variation.data));
    }
}

const ViewData& ViewData::defaultNode()
{
    static const ViewData node;
    // Its runtime state is made here, under a one-time initialisation too, so that readers on
    // other threads never make it.
    static const bool stateMade = (node.property(), true);
    (void)stateMade;
    return node;
}

// ---- identity, kind and runtime state

NodePropertyPublisher<foundation::UUID> ViewData::identifierPublisher() const
{
    return publisher<foundation::UUID>(PublishedProperty::identifier, &ViewData::identifier);
}

void ViewData::assignNewIdentifier()
{
    sendObjectWillChange();
    identifier_ = foundation::UUID::random();
    if (publishers_)
        publish<foundation::UUID>(PublishedProperty::identifier, identifier_);
}

void ViewData::setViewType(ViewType viewType)
{
    sendObjectWillChange();
    viewType_ = viewType;
    if (publishers_)
        publish<ViewType>(PublishedProperty::viewType, viewType_);
}

NodePropertyPublisher<ViewData::ViewType> ViewData::viewTypePublisher() const
{
    return publisher<ViewType>(PublishedProperty::viewType, &ViewData::viewType);
}

const std::shared_ptr<StateProperty>& ViewData::property() const
{
    if (!property_)
        property_ = std::make_shared<StateProperty>();
    return property_;
}

void ViewData::setProperty(std::shared_ptr<StateProperty> property)
{
    sendObjectWillChange();
    property_ = std::move(property);
    if (publishers_)
        publish<std::shared_ptr<StateProperty>>(PublishedProperty::property, this->property());
}

NodePropertyPublisher<std::shared_ptr<StateProperty>> ViewData::propertyPublisher() const
{
    return publisher<std::shared_ptr<StateProperty>>(PublishedProperty::property, &ViewData::property);
}

std::vector<StringTokenBinding> ViewData::tokenBindings() const
{
    std::vector<StringTokenBinding> bindings;
    const auto& entries = tokens();
    bindings.reserve(entries.size());
    // The map is ordered by token, so backwards gives the larger token first.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        bindings.push_back({it->first, it->second});
    return bindings;
}

void ViewData::setTokenBindings(const std::vector<StringTokenBinding>& bindings)
{
    TextTokens entries;
    for (const auto& binding : bindings)
        entries[binding.token] = binding.bindingIdentifier;
    setTokens(std::move(entries));
}

// ---- keys

std::string_view ViewData::stringValue(CodingKeys key)
{
    return keyNames[static_cast<std::size_t>(key)];
}

std::optional<ViewData::CodingKeys> ViewData::codingKey(std::string_view name)
{
    for (std::size_t i = 0; i < keyNames.size(); ++i) {
        if (keyNames[i] == name)
            return static_cast<CodingKeys>(i);
    }
    return std::nullopt;
}

const std::array<ViewData::CodingKeys, ViewData::codingKeyCount>& ViewData::allCodingKeys()
{
    static constexpr auto keys = [] {
        std::array<CodingKeys, codingKeyCount> all{};
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = static_cast<CodingKeys>(i);
        return all;
    }();
    return keys;
}

// ---- child lists

namespace {

// The alert's list of nodes that a child list names (one of the four alert lists).
ViewDataList AlertInfo::*alertNodes(ViewData::ChildList list)
{
    switch (list) {
    case ViewData::ChildList::alertMessageViewData:
        return &AlertInfo::messageViewData;
    case ViewData::ChildList::alertPrimaryButtonViewData:
        return &AlertInfo::primaryButtonViewData;
    case ViewData::ChildList::alertSecondaryButtonViewData:
        return &AlertInfo::secondaryButtonViewData;
    default:
        return &AlertInfo::titleViewData;
    }
}

} // namespace

std::vector<ViewData::ChildList> ViewData::childViewKeyPaths()
{
    std::vector<ChildList> lists;
    lists.reserve(childListCount);
    for (std::size_t i = 0; i < childListCount; ++i)
        lists.push_back(static_cast<ChildList>(i));
    return lists;
}

ViewDataList ViewData::children(ChildList list) const
{
    switch (list) {
#define VITRANE_NODE_PROPERTY(number, Type, name, Name, key, ...)
#define VITRANE_NODE_CHILDREN(number, name, Name, key, update)                                                         \
    case ChildList::name:                                                                                              \
        return name();
#include "viewengine/node/ViewDataProperties.inc"
    case ChildList::conditionalViewData:
        return conditionalViewConfiguration().allViewData();
    default:
        return alertInfo().*alertNodes(list);
    }
}

void ViewData::setChildren(ChildList list, ViewDataList nodes)
{
    switch (list) {
#define VITRANE_NODE_PROPERTY(number, Type, name, Name, key, ...)
#define VITRANE_NODE_CHILDREN(number, name, Name, key, update)                                                         \
    case ChildList::name:                                                                                              \
        set##Name(std::move(nodes));                                                                                   \
        return;
#include "viewengine/node/ViewDataProperties.inc"
    case ChildList::conditionalViewData:
        return;
    default:
        modifyAlertInfo([&, member = alertNodes(list)](AlertInfo& alert) { alert.*member = std::move(nodes); });
        return;
    }
}

// ---- view keys

namespace {

void stampViewKey(const ViewDataList& nodes, const std::string& key);

void stampViewKey(ViewData& node, const std::string& key)
{
    if (node.viewType() == ViewType::view && !node.viewKey().empty() && node.viewKey() != key)
        return;
    const auto alert = node.alertInfo();
    for (const auto* list : {&node.buttonViews(), &node.sheetviews(), &alert.messageViewData,
             &alert.primaryButtonViewData, &alert.secondaryButtonViewData, &alert.titleViewData, &node.popoverViews(),
             &node.sectionContents(), &node.headerViews(), &node.footerViews(), &node.navigationLinkContent(),
             &node.navigationLinkDestinationContent(), &node.navigationToolbarLeadingContent(),
             &node.navigationToolbarTrailingContent(), &node.sliderLabels(), &node.sliderMinLabels(),
             &node.sliderMaxLabels(), &node.views()})
        stampViewKey(*list, key);
    if (node.viewType() != ViewType::page)
        node.setViewKey(key);
}

void stampViewKey(const ViewDataList& nodes, const std::string& key)
{
    // A copy: stamping a child may change the lists that hold it.
    for (const auto& child : ViewDataList(nodes)) {
        if (child)
            stampViewKey(*child, key);
    }
}

} // namespace

void ViewData::assignViewKey(const std::string& key)
{
    stampViewKey(*this, key);
}

// ---- construction by kind

void ViewData::addDefaultChildren(ViewType viewType)
{
    const auto append = [this](ChildList list, ViewType kind) {
        auto nodes = children(list);
        nodes.push_back(std::make_shared<ViewData>(kind));
        setChildren(list, std::move(nodes));
    };
    switch (viewType) {
    case ViewType::collapsibleText:
        for (const auto kind : {ViewType::text, ViewType::text, ViewType::hstack, ViewType::hstack})
            append(ChildList::views, kind);
        break;
    case ViewType::tab:
        append(ChildList::views, ViewType::vstack);
        break;
    case ViewType::button:
        for (const auto list : {ChildList::buttonViews, ChildList::sheetviews, ChildList::popoverViews})
            append(list, ViewType::vstack);
        break;
    case ViewType::linkButton:
        for (const auto list : {ChildList::views, ChildList::buttonViews})
            append(list, ViewType::vstack);
        break;
    case ViewType::navigationView:
        append(ChildList::views, ViewType::vstack);
        append(ChildList::navigationToolbarLeadingContent, ViewType::hstack);
        append(ChildList::navigationToolbarTrailingContent, ViewType::hstack);
        break;
    case ViewType::navigationLink:
        append(ChildList::navigationLinkContent, ViewType::vstack);
        append(ChildList::navigationLinkDestinationContent, ViewType::vstack);
        append(ChildList::navigationToolbarLeadingContent, ViewType::hstack);
        append(ChildList::navigationToolbarTrailingContent, ViewType::hstack);
        break;
    case ViewType::slider:
        for (const auto list : {ChildList::sliderLabels, ChildList::sliderMaxLabels, ChildList::sliderMinLabels})
            append(list, ViewType::vstack);
        break;
    case ViewType::section:
        for (const auto list : {ChildList::headerViews, ChildList::footerViews, ChildList::sectionContents})
            append(list, ViewType::vstack);
        break;
    case ViewType::picker:
        PickerViewDataConfigurator::addDefaultSubviews(*this);
        break;
    case ViewType::multiLevelPicker:
        MultiLevelPickerConfigurator::addDefaultSubviews(*this);
        break;
    case ViewType::toggle:
        ToggleViewDataConfigurator::addDefaultSubviews(*this);
        break;
    case ViewType::menu:
        MenuViewDataConfigurator::addDefaultSubviews(*this);
        break;
    case ViewType::collectionView:
        CollectionViewConfigurator::addDefaultSubviews(*this);
        break;
    case ViewType::repeatingView:
        RepeatingViewConfigurator::addDefaultSubviews(*this);
        break;
    case ViewType::disclosureGroup:
        DisclosureGroupViewDataConfigurator::addDefaultSubviews(*this);
        break;
    case ViewType::localeValueResolver:
        LocaleValueResolverViewDataConfigurator::addDefaultSubviews(*this);
        break;
    case ViewType::conditionalView:
        ConditionalViewConfigurator::addDefaultSubviews(*this);
        break;
    case ViewType::textGenerator:
        TextGeneratorViewDataConfigurator::addDefaultSubviews(*this);
        break;
    case ViewType::bentoView:
        BentoViewDataConfigurator::addDefaultSubviews(*this);
        break;
    default:
        break;
    }
}

} // namespace vitrane::ui

namespace vitrane::ui {

// ---- equality

namespace {

// Child lists are compared node by node below, never through this.
template <typename T> bool samePropertyValue(const T& left, const T& right)
{
    return left == right;
}

} // namespace

bool ViewData::operator==(const ViewData& other) const
{
    if (this == &other)
        return true;
    if (identifier_ != other.identifier_ || viewType_ != other.viewType_)
        return false;
        // The cheap values first, the subtrees last.
#define VITRANE_NODE_PROPERTY(number, Type, name, Name, key, ...)                                                      \
    if (!samePropertyValue<Type>(name(), other.name()))                                                                \
        return false;
#define VITRANE_NODE_CHILDREN(number, name, Name, key, update)
#include "viewengine/node/ViewDataProperties.inc"
    if (property_ || other.property_) {
        if (!(*property() == *other.property()))
            return false;
    }
#define VITRANE_NODE_PROPERTY(number, Type, name, Name, key, ...)
#define VITRANE_NODE_CHILDREN(number, name, Name, key, update)                                                         \
    if (!sameNodes(name(), other.name()))                                                                              \
        return false;
#include "viewengine/node/ViewDataProperties.inc"
    return true;
}

// ---- identity, children and debug text

std::string ViewData::statePropertyKey() const
{
    std::string key(foundation::rawValue(viewType_));
    if (!content().empty())
        key += "." + content();
    if (!name().empty())
        key += "." + name();
    return key + "." + foundation::toCodingString(identifier_);
}

namespace {

std::shared_ptr<ViewData> nodeAt(const ViewDataList& nodes, std::ptrdiff_t position)
{
    if (position < 0 || static_cast<std::size_t>(position) >= nodes.size() || !nodes[position])
        return std::make_shared<ViewData>();
    return nodes[position];
}

} // namespace

std::shared_ptr<ViewData> ViewData::child(std::ptrdiff_t position) const
{
    return nodeAt(views(), position);
}

std::shared_ptr<ViewData> ViewData::sectionContent(std::ptrdiff_t position) const
{
    return nodeAt(sectionContents(), position);
}

std::shared_ptr<ViewData> ViewData::headerView(std::ptrdiff_t position) const
{
    return nodeAt(headerViews(), position);
}

std::shared_ptr<ViewData> ViewData::footerView(std::ptrdiff_t position) const
{
    return nodeAt(footerViews(), position);
}

std::size_t ViewData::childCount() const
{
    return views().size();
}

bool ViewData::isEmptyView() const
{
    return viewType_ == ViewType::empty;
}

std::string_view ViewData::defaultAccessibilityTraits() const
{
    return ui::defaultAccessibilityTraits(viewType_);
}

std::optional<std::string> ViewData::asData() const
{
    auto written = foundation::coding::encode(*this, {.prettyPrinted = true, .sortedKeys = true});
    if (written.isFailure()) {
        Logger::log(LogType::systemEvent, "Couldn't convert to data", LogSite("asData()"));
        return std::nullopt;
    }
    return std::move(written.value());
}

std::string ViewData::debugDescription() const
{
    const auto& prefix = debugDescriptionPrefix;
    std::string text = prefix + "Name: " + name() + "\n" + prefix
        + "Type: " + std::string(foundation::rawValue(viewType_)) + "\n" + prefix
        + "ID: " + foundation::toCodingString(identifier_) + "\n" + prefix
        + "Child View Count: " + std::to_string(views().size()) + "\n";
    for (const auto& node : views()) {
        if (!node)
            continue;
        node->debugDescriptionPrefix = prefix + "\t";
        text += node->debugDescription();
    }
    return text;
}

} // namespace vitrane::ui
