#include "viewengine/modifiers/AccessibilityModifiers.h"

#include <string_view>
#include <utility>

#include "foundation/utilities/UUID.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/modifiers/DynamicTypeModifiers.h"
#include "viewengine/node/ViewDataAccessibility.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::ui {

namespace {

const StateProperties& statePropertiesOf(const std::shared_ptr<CompositeSettings>& settings)
{
    static const StateProperties none;
    return settings ? settings->stateProperties : none;
}

// Disclosure groups announce their own label and hint.
bool speaksForItself(const ViewData& node)
{
    return node.viewType() == ViewType::disclosureGroup;
}

// Whether an identifier looks like a node's state key: its last non-empty "."-part is a UUID.
bool isStateKeyShaped(std::string_view identifier)
{
    while (!identifier.empty() && identifier.back() == '.')
        identifier.remove_suffix(1);
    const auto dot = identifier.rfind('.');
    const auto last = dot == std::string_view::npos ? identifier : identifier.substr(dot + 1);
    return !last.empty() && foundation::UUID::fromString(last).has_value();
}

bool alwaysEnableAccessibilityVisibility()
{
    const auto defaults = platform::UserDefaults::standard();
    return defaults && defaults->boolForKey(alwaysEnableAccessibilityVisibilityKey);
}

} // namespace

detail::SpokenTextModifier::SpokenTextModifier(Reader read, Apply apply, std::shared_ptr<CompositeSettings> settings,
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : QVModifier(std::move(data), std::move(contentProvider))
    , read_(read)
    , apply_(apply)
    , settings_(std::move(settings))
{
}

std::optional<std::string> detail::SpokenTextModifier::text() const
{
    return resolvedValue([this](const ViewData& candidate) {
        return read_(candidate, false, contentProvider(), statePropertiesOf(settings_));
    });
}

bool detail::SpokenTextModifier::isApplicable() const
{
    return !speaksForItself(data()) && text().has_value();
}

platform::ui::View detail::SpokenTextModifier::body(const platform::ui::View& content) const
{
    auto resolved = text();
    if (speaksForItself(data()) || !resolved)
        return content;
    return (content.*apply_)(std::move(*resolved));
}

AccessibilityLabelModifier::AccessibilityLabelModifier(std::shared_ptr<CompositeSettings> settings,
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : SpokenTextModifier(&ui::accessibilityLabel, &platform::ui::View::accessibilityLabel, std::move(settings),
        std::move(data), std::move(contentProvider))
{
}

AccessibilityHintModifier::AccessibilityHintModifier(std::shared_ptr<CompositeSettings> settings,
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : SpokenTextModifier(&ui::accessibilityHint, &platform::ui::View::accessibilityHint, std::move(settings),
        std::move(data), std::move(contentProvider))
{
}

AccessibilityIdModifier::AccessibilityIdModifier(
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : QVModifier(std::move(data), std::move(contentProvider))
{
}

std::optional<std::string> AccessibilityIdModifier::identifier() const
{
    return resolvedValue(&ViewData::accessibilityInfo).accessibilityID;
}

bool AccessibilityIdModifier::isApplicable() const
{
    const auto id = identifier();
    return !id || !isStateKeyShaped(*id);
}

platform::ui::View AccessibilityIdModifier::body(const platform::ui::View& content) const
{
    auto id = identifier();
    if (!id || isStateKeyShaped(*id))
        return content;
    return content.accessibilityIdentifier(std::move(*id));
}

AccessibilityTraitModifier::AccessibilityTraitModifier(
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : QVModifier(std::move(data), std::move(contentProvider))
{
}

std::optional<std::string> AccessibilityTraitModifier::traits() const
{
    return resolvedValue([](const ViewData& candidate) -> std::optional<std::string> {
        const auto trait = candidate.accessibilityInfo().accessibilityTrait;
        if (!trait)
            return std::nullopt;
        return std::string(accessibilityTraits(*trait));
    });
}

bool AccessibilityTraitModifier::isApplicable() const
{
    return traits().has_value();
}

platform::ui::View AccessibilityTraitModifier::body(const platform::ui::View& content) const
{
    auto added = traits();
    if (!added)
        return content;
    // The node's trait replaces the one its own kind gives it.
    const auto ofKind = data().defaultAccessibilityTraits();
    auto view = ofKind.empty() ? content : content.accessibilityRemoveTraits(std::string(ofKind));
    return view.accessibilityAddTraits(std::move(*added));
}

AccessibilityChildBehaviourModifier::AccessibilityChildBehaviourModifier(
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : QVModifier(std::move(data), std::move(contentProvider))
{
}

std::optional<QVUIAccessibilityChildBehaviour> AccessibilityChildBehaviourModifier::childBehaviour() const
{
    return resolvedValue(&ViewData::accessibilityInfo).accessibilityChildBehaviour;
}

bool AccessibilityChildBehaviourModifier::isApplicable() const
{
    return childBehaviour().has_value();
}

platform::ui::View AccessibilityChildBehaviourModifier::body(const platform::ui::View& content) const
{
    const auto behaviour = childBehaviour();
    return behaviour ? content.accessibilityElement(accessibilityChildBehavior(*behaviour)) : content;
}

AccessibilityIgnoresInvertColorsModifier::AccessibilityIgnoresInvertColorsModifier(
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : QVModifier(std::move(data), std::move(contentProvider))
{
}

bool AccessibilityIgnoresInvertColorsModifier::isApplicable() const
{
    return resolvedValue(
        [](const ViewData& candidate) { return candidate.accessibilityInfo().accessibilityIgnoresInvertColors; });
}

platform::ui::View AccessibilityIgnoresInvertColorsModifier::body(const platform::ui::View& content) const
{
    return content.accessibilityIgnoresInvertColors(isApplicable());
}

AccessibilitySortPriorityModifier::AccessibilitySortPriorityModifier(
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : QVModifier(std::move(data), std::move(contentProvider))
{
}

double AccessibilitySortPriorityModifier::sortPriority() const
{
    return resolvedValue(&ViewData::accessibilityInfo).accessibilitySortPriority;
}

bool AccessibilitySortPriorityModifier::isApplicable() const
{
    // Written so that NaN counts as set.
    return !(sortPriority() == ViewData::defaultNode().accessibilityInfo().accessibilitySortPriority);
}

platform::ui::View AccessibilitySortPriorityModifier::body(const platform::ui::View& content) const
{
    return content.accessibilitySortPriority(sortPriority());
}

AccessibilityVisibilityModifier::AccessibilityVisibilityModifier(std::shared_ptr<CompositeSettings> settings,
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : QVModifierWithSettings(std::move(settings), std::move(data), std::move(contentProvider))
{
}

AccessibilityVisibility AccessibilityVisibilityModifier::visibility() const
{
    const auto state = stateProperty();
    // The page state's override decides for every candidate, the blank node included.
    const bool* shown = state && state->data.isVisibleToAccessibility ? &*state->data.isVisibleToAccessibility : nullptr;
    return resolvedValue([shown](const ViewData& candidate) {
        if (shown)
            return *shown ? AccessibilityVisibility::enabled : AccessibilityVisibility::disabled;
        return candidate.accessibilityVisibility();
    });
}

bool AccessibilityVisibilityModifier::isApplicable() const
{
    return visibility() != ViewData::defaultNode().accessibilityVisibility() || alwaysEnableAccessibilityVisibility();
}

platform::ui::View AccessibilityVisibilityModifier::body(const platform::ui::View& content) const
{
    if (alwaysEnableAccessibilityVisibility())
        return content.accessibilityHidden(false);
    switch (visibility()) {
    case AccessibilityVisibility::inherited:
        return content;
    case AccessibilityVisibility::enabled:
        return content.accessibilityHidden(false);
    case AccessibilityVisibility::disabled:
        if (data().viewType() == ViewType::image)
            return content.accessibilityHidden(true).environment<platform::ui::AccessibilityEnabledKey>(false);
        return content.accessibilityHidden(true);
    }
    return content;
}

AccessibilityEscapeGestureModifier::AccessibilityEscapeGestureModifier(std::shared_ptr<CompositeSettings> settings,
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : QVModifierWithSettings(std::move(settings), std::move(data), std::move(contentProvider))
{
}

std::string AccessibilityEscapeGestureModifier::handler() const
{
    return resolvedValue(&ViewData::axEscapeGestureHandler);
}

bool AccessibilityEscapeGestureModifier::isApplicable() const
{
    return !handler().empty();
}

platform::ui::View AccessibilityEscapeGestureModifier::body(const platform::ui::View& content) const
{
    // The handler is resolved when the gesture comes: a variation may have changed it since.
    return content.accessibilityAction(platform::ui::AccessibilityActionKind::escape, [modifier = *this] {
        if (const auto& settings = modifier.settings())
            settings->axEscapeGesturePublisher.send(modifier.handler());
    });
}

AccessibilityModifier::AccessibilityModifier(std::shared_ptr<CompositeSettings> settings,
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : QVModifierWithSettings(std::move(settings), std::move(data), std::move(contentProvider))
{
}

namespace {

// The members of a node's accessibility description in the order they are applied, each made in
// turn and handed to `visit` until it answers true.
template <typename Visit>
bool visitAccessibilityMembers(DynamicTypeSize typeSize, const std::shared_ptr<CompositeSettings>& store,
    const std::shared_ptr<ViewData>& data, const std::shared_ptr<ContentProvider>& source, Visit&& visit)
{
    return visit(AccessibilityIdModifier(data, source)) || visit(AccessibilityChildBehaviourModifier(data, source))
        || visit(AccessibilityLabelModifier(store, data, source)) || visit(AccessibilityHintModifier(store, data, source))
        || visit(AccessibilityTraitModifier(data, source)) || visit(AccessibilityIgnoresInvertColorsModifier(data, source))
        || visit(AccessibilityEscapeGestureModifier(store, data, source))
        || visit(AccessibilitySortPriorityModifier(data, source))
        || visit(AccessibilityVisibilityModifier(store, data, source))
        || visit(DynamicTypeSizeRangeModifier(typeSize, data, source));
}

QVModifiers accessibilityMembers(DynamicTypeSize typeSize, const std::shared_ptr<CompositeSettings>& store,
    const std::shared_ptr<ViewData>& data, const std::shared_ptr<ContentProvider>& source)
{
    QVModifiers members;
    members.reserve(10);
    visitAccessibilityMembers(typeSize, store, data, source, [&](auto&& member) {
        members.push_back(std::make_unique<std::decay_t<decltype(member)>>(std::move(member)));
        return false;
    });
    return members;
}

} // namespace

bool AccessibilityModifier::isApplicable() const
{
    return data().viewType() != ViewType::custom;
}

bool AccessibilityModifier::addsAnything() const
{
    // Whether a member applies does not depend on the type size (only what it applies does), so any
    // size answers; a member that returns its content unchanged adds nothing. The members are asked
    // in the order they are applied, up to the first that changes the content: the ones before it
    // left it as it was, so each was given what applying them all gives it. Asked for every node
    // as a page is built: the members are made in place, and only up to the first that answers.
    static const platform::ui::View probe;
    return visitAccessibilityMembers(
        DynamicTypeSize::large, settings(), node(), provider(), [](const QVModifier& member) {
            return member.isApplicable() && &member.body(probe).node() != &probe.node();
        });
}

platform::ui::View AccessibilityModifier::body(const platform::ui::View& content) const
{
    // A node whose description adds nothing gets no view of its own: whoever builds this view
    // evaluates again when the node changes (the common behaviour, the text view), and asks anew.
    if (!isApplicable() || !addsAnything())
        return content;
    return modifierView("AccessibilityModifier", content,
        [store = settings(), data = node(), source = provider()](
            platform::ui::BodyContext& context, const platform::ui::View& inner) {
            context.dependOn(*data);
            const auto typeSize = environmentDynamicTypeSize(context.environment<platform::ui::SizeCategoryKey>());
            return applyModifiers(inner, accessibilityMembers(typeSize, store, data, source));
        });
}

platform::ui::View accessibilityModifier(const platform::ui::View& content, std::shared_ptr<CompositeSettings> settings,
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
{
    return AccessibilityModifier(std::move(settings), std::move(data), std::move(contentProvider)).body(content);
}

platform::ui::View accessibilityIdModifier(
    const platform::ui::View& content, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
{
    return modifierView("AccessibilityIdModifier", content,
        [data = std::move(data), source = std::move(contentProvider)](
            platform::ui::BodyContext& context, const platform::ui::View& inner) {
            context.dependOn(*data);
            return AccessibilityIdModifier(data, source).body(inner);
        });
}

} // namespace vitrane::ui
