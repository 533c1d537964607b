#pragma once

#include <memory>
#include <optional>
#include <string>

#include "viewengine/modifiers/QVModifier.h"
#include "viewengine/properties/AccessibilityInfo.h"
#include "viewengine/provider/StateProperties.h"

// The modifiers that carry a node's accessibility description to the screen reader. Each reads
// one value of the node through its variations; AccessibilityModifier chains them all.

namespace vitrane::ui {

namespace detail {
// A spoken text of the node's description (label or hint): read as bound text with the page's
// state values, never from the node's alternate description. Disclosure groups speak for
// themselves and get none.
class SpokenTextModifier : public QVModifier {
public:
    using Reader = std::optional<std::string> (*)(
        const ViewData& node, bool alternateState, const ContentProvider&, const StateProperties&);
    using Apply = platform::ui::View (platform::ui::View::*)(std::string) const;

    SpokenTextModifier(Reader read, Apply apply, std::shared_ptr<CompositeSettings> settings,
        std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    std::optional<std::string> text() const;
    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;

private:
    Reader read_;
    Apply apply_;
    std::shared_ptr<CompositeSettings> settings_;
};
} // namespace detail

class AccessibilityLabelModifier final : public detail::SpokenTextModifier {
public:
    AccessibilityLabelModifier(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
        std::shared_ptr<ContentProvider> contentProvider);

    std::optional<std::string> label() const { return text(); }
};

class AccessibilityHintModifier final : public detail::SpokenTextModifier {
public:
    AccessibilityHintModifier(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
        std::shared_ptr<ContentProvider> contentProvider);

    std::optional<std::string> hint() const { return text(); }
};

// The identifier that tests and scripts find the element by. One shaped like a state key (its
// last "."-part a UUID) is an internal name and is not applied.
class AccessibilityIdModifier final : public QVModifier {
public:
    AccessibilityIdModifier(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    std::optional<std::string> identifier() const;
    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// The node's trait in place of the one its kind gives it.
class AccessibilityTraitModifier final : public QVModifier {
public:
    AccessibilityTraitModifier(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    // The runtime trait word of the resolved trait; none when the node declares none.
    std::optional<std::string> traits() const;
    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// How the elements of the node's children are combined.
class AccessibilityChildBehaviourModifier final : public QVModifier {
public:
    AccessibilityChildBehaviourModifier(
        std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    std::optional<QVUIAccessibilityChildBehaviour> childBehaviour() const;
    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

class AccessibilityIgnoresInvertColorsModifier final : public QVModifier {
public:
    AccessibilityIgnoresInvertColorsModifier(
        std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

class AccessibilitySortPriorityModifier final : public QVModifier {
public:
    AccessibilitySortPriorityModifier(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    double sortPriority() const;
    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// The standard defaults' switch that exposes every node to the screen reader, whatever the nodes
// say. Read afresh each time: device management may set it while the program runs.
inline constexpr const char* alwaysEnableAccessibilityVisibilityKey = "alwaysEnableAccessibilityVisibility";

// Hides the node from the screen reader or exposes it: by its visibility, overridden by the
// page state's isVisibleToAccessibility, both overruled by the defaults switch.
class AccessibilityVisibilityModifier final : public QVModifierWithSettings {
public:
    AccessibilityVisibilityModifier(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
        std::shared_ptr<ContentProvider> contentProvider);

    AccessibilityVisibility visibility() const;
    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// Turns the screen reader's escape gesture on the node into a page event: the node's handler (the
// state key of the node that should react) is sent on the page's escape publisher.
class AccessibilityEscapeGestureModifier final : public QVModifierWithSettings {
public:
    AccessibilityEscapeGestureModifier(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
        std::shared_ptr<ContentProvider> contentProvider);

    std::string handler() const;
    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// The node's whole accessibility description (every kind but custom): identifier, child
// behaviour, label, hint, trait, invert colours, escape gesture, sort priority, visibility and
// the type-size range, the first nearest the content, each only when it has something to apply.
// Re-decided whenever the node changes.
class AccessibilityModifier final : public QVModifierWithSettings {
public:
    AccessibilityModifier(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
        std::shared_ptr<ContentProvider> contentProvider);

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;

private:
    // Whether any member would change the content; without, the body is the content itself.
    bool addsAnything() const;
};

// The content with the node's accessibility description applied.
platform::ui::View accessibilityModifier(const platform::ui::View& content, std::shared_ptr<CompositeSettings> settings,
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);
// The content with only the node's accessibility identifier applied.
platform::ui::View accessibilityIdModifier(const platform::ui::View& content, std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider);

} // namespace vitrane::ui
