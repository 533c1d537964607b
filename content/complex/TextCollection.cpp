#include "content/complex/TextCollection.h"

#include <deque>
#include <utility>

#include "content/customdata/VariableCustomDataAccessor.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/layout/DynamicStacks.h"
#include "viewengine/modifiers/CascadeAnimationModifier.h"
#include "viewengine/modifiers/DisclaimerSubscription.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CascadeAnimationController.h"

namespace vitrane::core {

namespace pui = platform::ui;

static_assert(VariableCustomDataAccessor<TextCollection>);

TextCollection::TextCollection(TextCollectionReadMore readMore, std::shared_ptr<ui::ViewData> viewData,
    std::shared_ptr<ui::ContentProvider> contentProvider, Items bindingIdentifiers,
    std::shared_ptr<ui::CascadeAnimationController> cascadeAnimationController, ItemView content)
    : readMore_(std::move(readMore))
    , viewData_(viewData ? std::move(viewData) : std::make_shared<ui::ViewData>())
    , contentProvider_(std::move(contentProvider))
    , bindingIdentifiers_(std::move(bindingIdentifiers))
    , cascadeAnimationController_(std::move(cascadeAnimationController))
    , content_(std::move(content))
{
}

TextCollectionData TextCollection::customData() const
{
    auto decoded = ui::decodedGeneralData<TextCollectionData>(*viewData_);
    return decoded ? std::move(*decoded) : TextCollectionData::defaultValue();
}

std::map<std::int64_t, std::int64_t> TextCollection::itemsPerColumn() const
{
    const auto items = bindingIdentifiers_ ? bindingIdentifiers_().size() : 0;
    return textCollectionItemsPerColumn(static_cast<std::int64_t>(items),
        resolvedValue(*this, &TextCollectionData::columns),
        resolvedValue(*this, &TextCollectionData::numberOfItemsPerColumn));
}

ui::CascadeAnimationModifier TextCollection::itemCascade(const ui::ViewData& child) const
{
    // Only a child holding exactly one node of its own may come in from above the top threshold.
    return ui::CascadeAnimationModifier(
        ui::resolvedValue(child, &ui::ViewData::cascadeAnimationInfo, *contentProvider_), cascadeAnimationController_,
        child.views().size() == 1, false, std::nullopt);
}

pui::View TextCollection::item(const std::shared_ptr<ui::ViewData>& child, const std::string& identifier) const
{
    const auto view = content_ ? content_(child, identifier) : pui::EmptyView();
    return itemCascade(*child).body(view);
}

pui::View TextCollection::oneColumn(double spacing) const
{
    auto content = [self = *this] {
        // One identity per child node and item: the children's items share the stack.
        std::vector<std::pair<pui::ViewId, pui::View>> items;
        for (const auto& listed : self.viewData_->views()) {
            const auto child = listed ? listed : std::make_shared<ui::ViewData>();
            const auto childId = child->identifier().uuidString();
            for (const auto& entry :
                self.bindingIdentifiers_ ? self.bindingIdentifiers_() : std::vector<BindingIdentifier>{})
                items.emplace_back(pui::ViewId(childId + "/" + entry.identifier), self.item(child, entry.identifier));
        }
        return std::vector<pui::View>{pui::ForEach(std::move(items))};
    };
    return ui::DynamicVStack(pui::HorizontalAlignment::leading, spacing, false, std::move(content));
}

pui::View TextCollection::columns(double spacing) const
{
    const auto counts = itemsPerColumn();
    auto queue = bindingIdentifiers_ ? bindingIdentifiers_() : std::vector<BindingIdentifier>{};
    std::deque<BindingIdentifier> pending(std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.end()));
    std::vector<pui::ViewId> ids;
    std::vector<pui::View> columns;
    for (const auto& [column, count] : counts) {
        std::vector<pui::View> places;
        for (const auto& listed : viewData_->views()) {
            const auto child = listed ? listed : std::make_shared<ui::ViewData>();
            // A place past the last item shows nothing, so none is made: counts come from outside data.
            for (std::int64_t place = 0; place < count && !pending.empty(); ++place) {
                places.push_back(item(child, pending.front().identifier));
                pending.pop_front();
            }
        }
        ids.emplace_back(column);
        columns.push_back(pui::VStack(pui::HorizontalAlignment::leading, spacing, std::move(places)));
    }
    std::vector<std::pair<pui::ViewId, pui::View>> identified;
    for (std::size_t index = 0; index < columns.size(); ++index)
        identified.emplace_back(std::move(ids[index]), std::move(columns[index]));
    return pui::HStack(pui::VerticalAlignment::top, 0, {pui::ForEach(std::move(identified))});
}

pui::View TextCollection::body(pui::BodyContext& context) const
{
    context.dependOn(*viewData_);
    const auto spacing = resolvedValue(*this, &TextCollectionData::objectSpacing);
    auto layout = resolvedValue(*this, &TextCollectionData::columns) == 1 ? oneColumn(spacing) : columns(spacing);
    auto shouldSubscribe = [self = *this] {
        return resolvedValue(self, &TextCollectionData::dataIdentifier) == legalDisclaimersIdentifier;
    };
    // The node's announcement draws the collection again with the items of the moment.
    auto perform = [node = std::weak_ptr<ui::ViewData>(viewData_)] {
        if (const auto locked = node.lock())
            locked->sendObjectWillChange();
    };
    return ui::onDisclaimerChange(
        pui::Group({std::move(layout)}), viewData_, std::move(shouldSubscribe), std::move(perform));
}

} // namespace vitrane::core
