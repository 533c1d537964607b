#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "viewengine/node/ViewData.h"

namespace vitrane::ui {

struct ConditionalViewData;

// The placeholder children that a node made for a kind starts with. Each appends its nodes (all
// `vstack` nodes made by kind, named as the builder shows them) to the end of the node's views;
// the conditional view fills its branches instead.

struct PickerViewDataConfigurator {
    // "Options", "Default Option Template", "Selected Option Template", each auto-generated.
    static void addDefaultSubviews(ViewData& node);
    // A node made before option templates existed holds only "Options": it gains the two
    // templates. Nodes with no child or with two or more are left alone.
    static void addMissingTemplates(ViewData& node);

    // Where a picker node keeps its parts.
    struct SubViewProvider {
        enum class PickerSubView { staticOptions = 0, defaultTemplate = 1, selectedTemplate = 2 };
        // The child at the part's position; a blank node when it is missing.
        static std::shared_ptr<ViewData> subview(PickerSubView part, const ViewData& node);
    };
};

struct MultiLevelPickerConfigurator {
    // "Default", "Selected" and "Secondary Selector" (holding "Header", "Default", "Selected");
    // then every node of views is marked auto-generated, the three inner nodes are not.
    static void addDefaultSubviews(ViewData& node);

    // The children of a multi-level picker node by role; the raw value is the child's position.
    enum class SubView { default_ = 0, selected = 1, secondaryPicker = 2 };
    // The children of its secondary picker node (child 2), the same way.
    enum class SecondaryPickerSubView { header = 0, default_ = 1, selected = 2 };
    // The case of a raw value; none outside 0 to 2.
    static std::optional<SubView> subView(int rawValue);
    static std::optional<SecondaryPickerSubView> secondaryPickerSubView(int rawValue);
};

struct ToggleViewDataConfigurator {
    // "Label", "Off Label", "On Label", each auto-generated.
    static void addDefaultSubviews(ViewData& node);
};

struct MenuViewDataConfigurator {
    struct SubViewProvider {
        // The places of a menu node's children.
        enum class MenuSubView : std::ptrdiff_t { label = 0, content = 1 };
    };
    // "Label", "Content", each auto-generated.
    static void addDefaultSubviews(ViewData& node);
};

struct CollectionViewConfigurator {
    // The children a collection (or repeating) node is built around, by position in views.
    enum class SubView { template_ = 0, emptyView = 1 };

    // "Template", "Empty View"; then every node of views is marked auto-generated.
    static void addDefaultSubviews(ViewData& node);
};

struct RepeatingViewConfigurator {
    // As the collection: "Template", "Empty View", then every node of views marked.
    static void addDefaultSubviews(ViewData& node);
};

struct DisclosureGroupViewDataConfigurator {
    // The children of a disclosure group by role; the raw value is the child's position.
    enum class DisclousreGroupSubView { expandedTitle = 0, collapsedTitle = 1, accessoryView = 2, contentView = 3 };
    // The case of a raw value; none outside 0 to 3.
    static std::optional<DisclousreGroupSubView> subView(int rawValue);

    struct SubViewProvider {
        // The node's child in the case's place; a blank node where the node has none.
        std::shared_ptr<ViewData> view(DisclousreGroupSubView subView, const ViewData& node) const;
    };

    // "Expanded Title", "Collapsed Title", "Accessory", "Content", each auto-generated.
    static void addDefaultSubviews(ViewData& node);
};

struct LocaleValueResolverViewDataConfigurator {
    // "Locale Value Resolver", auto-generated.
    static void addDefaultSubviews(ViewData& node);
};

struct ConditionalViewConfigurator {
    // Replaces the branches: main shows "View" with no condition, else shows "Default View" under
    // the always-true condition; both nodes auto-generated. views is left as it is.
    static void addDefaultSubviews(ViewData& node);

    // Editing a conditional node's branches (ConditionalViewConfigurator.cpp in the containers):
    // each writes the whole configuration once, so that the node announces the change.
    // A new branch (no name, no condition, an auto-generated "View" stack) at the index among
    // the additional branches; the count appends; a negative or larger index does nothing.
    static void insertAdditionalCondition(ViewData& node, std::ptrdiff_t index);
    // Removes every additional branch equal to the given one; main and else stay.
    static void removeAdditionalCondition(const ConditionalViewData& branch, ViewData& node);
    // The branch loses its name and condition and keeps its node.
    static void clearCondition(const ConditionalViewData& branch, ViewData& node);
    // The first branch equal to the old one (main, else, then the additional ones in order) takes
    // the new one's name and condition and keeps its node. When none is equal nothing changes and
    // the error is logged.
    static void updateCondition(const ConditionalViewData& old, const ConditionalViewData& replacement, ViewData& node);
};

struct TextGeneratorViewDataConfigurator {
    // "Text Generator", auto-generated.
    static void addDefaultSubviews(ViewData& node);
};

struct BentoViewDataConfigurator {
    // Where a tile node keeps its parts: the two accessories, then one content group per tile
    // holding the tile (child 0) and its overlay (child 1). Groups count from 0.
    struct SubView {
        enum class Kind { topAccessory, bottomAccessory, content, tile, overlay };
        Kind kind = Kind::topAccessory;
        // The content group, for content, tile and overlay.
        std::ptrdiff_t index = 0;

        static SubView topAccessory() { return {Kind::topAccessory, 0}; }
        static SubView bottomAccessory() { return {Kind::bottomAccessory, 0}; }
        static SubView content(std::ptrdiff_t index) { return {Kind::content, index}; }
        static SubView tile(std::ptrdiff_t index) { return {Kind::tile, index}; }
        static SubView overlay(std::ptrdiff_t index) { return {Kind::overlay, index}; }

        bool operator==(const SubView&) const = default;
    };

    // "Top Accessory View", "Bottom Accessory View", then "Content 1" to "Content 3", each
    // holding "Tile n" and "Overlay n" (marked auto-generated).
    static ViewDataList makeDefaultSubviews();
    // Appends those five, then marks every node of views auto-generated.
    static void addDefaultSubviews(ViewData& node);
    // The child the part names; a fresh blank node where the node has none (a negative group
    // names none).
    static std::shared_ptr<ViewData> node(SubView subView, const ViewData& node);
};

} // namespace vitrane::ui
