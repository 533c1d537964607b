#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/complex/TextCollectionData.h"
#include "content/components/BindingIdentifier.h"
#include "platform/ui/description/Component.h"

namespace vitrane::ui {
class CascadeAnimationController;
class CascadeAnimationModifier;
class ContentProvider;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::core {

// What the package content provider hands a text collection for reading more of an item's text.
// The collection keeps these as they are given; none of them changes what it shows.
struct TextCollectionReadMore {
    // Starting values of the read-more state.
    std::vector<std::string> nonVisibleKeys{"key"};
    bool shouldShowText = true;
    bool showReadMore = false;
    bool isCutOff = false;
    std::int64_t currentCutOffMultiplier = 1;
    // The first nodes of the collection node's views, button views and footer views.
    std::shared_ptr<ui::ViewData> titleBarViewData;
    std::shared_ptr<ui::ViewData> readMoreData;
    std::shared_ptr<ui::ViewData> showLessData;
    std::int64_t wordCountCutoff = 1211;
};

// The view of a text-collection node: each child node of the node repeated once per item, in one
// column (child by child, item by item) or spread over several columns from one queue of items
// (column by column, child by child, place by place). Each item comes in through the shared cascade
// controller. The items and the view of one item are asked afresh at every drawing, so a change of
// the node (or, for a collection of the legal disclaimers, of the page's disclaimers) shows the
// current items. Settings are read through the record's variations. Main thread.
class TextCollection final : public platform::ui::Component {
public:
    using Items = std::function<std::vector<BindingIdentifier>()>;
    // The view of a child node for one item identifier.
    using ItemView = std::function<platform::ui::View(const std::shared_ptr<ui::ViewData>&, const std::string&)>;

    // The data identifier that makes a collection follow the page's legal disclaimers.
    static constexpr const char* legalDisclaimersIdentifier = "environmentVariable.legalDisclaimers";

    TextCollection(TextCollectionReadMore readMore, std::shared_ptr<ui::ViewData> viewData,
        std::shared_ptr<ui::ContentProvider> contentProvider, Items bindingIdentifiers,
        std::shared_ptr<ui::CascadeAnimationController> cascadeAnimationController, ItemView content);

    const TextCollectionReadMore& readMore() const { return readMore_; }
    // The current items and the view of one item, as the collection asks them.
    std::vector<BindingIdentifier> bindingIdentifiers() const { return bindingIdentifiers_(); }
    const ItemView& itemView() const { return content_; }
    const std::shared_ptr<ui::CascadeAnimationController>& cascadeAnimationController() const
    {
        return cascadeAnimationController_;
    }

    // For variation resolution (VariableCustomDataAccessor).
    const ui::ViewData& viewData() const { return *viewData_; }
    // The node's settings; the default record when its general data does not read.
    TextCollectionData customData() const;
    const ui::ContentProvider& contentProvider() const { return *contentProvider_; }

    // The item count of every column 0 ... columns - 1 for the current items.
    std::map<std::int64_t, std::int64_t> itemsPerColumn() const;
    // The cascade an item made from `child` comes in with.
    ui::CascadeAnimationModifier itemCascade(const ui::ViewData& child) const;

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "TextCollection"; }

private:
    platform::ui::View item(const std::shared_ptr<ui::ViewData>& child, const std::string& identifier) const;
    platform::ui::View oneColumn(double spacing) const;
    platform::ui::View columns(double spacing) const;

    TextCollectionReadMore readMore_;
    std::shared_ptr<ui::ViewData> viewData_;
    std::shared_ptr<ui::ContentProvider> contentProvider_;
    Items bindingIdentifiers_;
    std::shared_ptr<ui::CascadeAnimationController> cascadeAnimationController_;
    ItemView content_;
};

} // namespace vitrane::core
