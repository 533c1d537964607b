#include "viewengine/controls/PickerViews.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Picker.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Appearance.h"
#include "platform/ui/graphics/Shape.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Observation.h"
#include "platform/ui/runtime/Transaction.h"
#include "viewengine/controls/ControlNodeView.h"
#include "viewengine/controls/MultiLevelPickerView.h"
#include "viewengine/controls/PickerViewManager.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/containers/DynamicGridView.h"
#include "viewengine/layout/DynamicStacks.h"
#include "viewengine/modifiers/ButtonStyles.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/modifiers/DynamicTypeModifiers.h"
#include "viewengine/modifiers/SelectionClearingModifier.h"
#include "viewengine/modifiers/StateReactionModifiers.h"
#include "viewengine/node/DefaultSubviews.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/text/StringTables.h"

namespace vitrane::ui {

namespace pui = platform::ui;
using pui::View;

namespace {

using SubView = PickerViewDataConfigurator::SubViewProvider::PickerSubView;
using Option = PickerViewManager::PickerOption;

CustomPickerStyle pickerStyleOf(const ViewData& data, const ContentProvider& contentProvider)
{
    return resolvedValue(data, &ViewData::customPickerStyle, contentProvider);
}

// What every picker wears around its options: the node's colour behind them, the common view
// behaviour, and the page's reset and clear requests handed to the manager.
View pickerFrame(View content, const std::shared_ptr<PickerViewManager>& manager, const std::shared_ptr<ViewData>& data,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings)
{
    const auto colour = resolvedValue(*data, &ViewData::color, *contentProvider).color(*contentProvider);
    if (colour)
        content = content.background(View(*colour));
    content = applyCommonViewBehaviour(content, data, contentProvider, settings);
    content = resetSelection(content, data, [manager] { manager->resetSelection(); });
    return clearSelection(content, data, [manager] { manager->clearSelection(); });
}

bool largerThan(pui::ContentSizeCategory category, const std::optional<pui::ContentSizeCategory>& threshold)
{
    return threshold && category > *threshold;
}

class CustomPicker {
public:
    CustomPicker(std::shared_ptr<PickerViewManager> manager, std::shared_ptr<ViewData> data,
        std::shared_ptr<ContentProvider> contentProvider, pui::ContentSizeCategory sizeCategory)
        : manager_(std::move(manager))
        , data_(std::move(data))
        , contentProvider_(std::move(contentProvider))
        , sizeCategory_(sizeCategory)
    {
    }

    View layout() const
    {
        switch (style().layout) {
        case CustomPickerStyle::Layout::horizontal:
            return row();
        case CustomPickerStyle::Layout::vertical:
            return column();
        case CustomPickerStyle::Layout::grid:
        case CustomPickerStyle::Layout::horizontallyCenteredGrid:
            break;
        }
        // Larger text first turns the grid into a column, then into a row.
        if (largerThan(sizeCategory_,
                resolvedValue(*data_, &ViewData::layoutVerticallyForSizeCategoryLargerThan, *contentProvider_)))
            return column();
        if (largerThan(
                sizeCategory_, resolvedValue(*data_, &ViewData::scrollForSizeCategoryLargerThan, *contentProvider_)))
            return row();
        return grid();
    }

private:
    CustomPickerStyle style() const { return pickerStyleOf(*data_, *contentProvider_); }

    std::vector<View> framed(double before, double after) const
    {
        std::vector<View> views;
        if (before > 0)
            views.push_back(pui::Spacer(before));
        for (const auto& option : manager_->options(data_))
            views.push_back(cell(option).id(option.tag));
        if (after > 0)
            views.push_back(pui::Spacer(after));
        return views;
    }

    View row() const { return stack(pui::Axis::horizontal); }
    View column() const { return stack(pui::Axis::vertical); }

    // A row (spacers of the leading and trailing insets, padded top and bottom) or a column (the
    // other way round), scrolling along its axis when the node asks for it.
    View stack(pui::Axis axis) const
    {
        const auto current = style();
        const auto inset = current.contentInset;
        const bool isRow = axis == pui::Axis::horizontal;
        const double before = isRow ? inset.leading : inset.top;
        const double after = isRow ? inset.trailing : inset.bottom;
        const auto self = *this;
        auto content = [self, before, after] { return self.framed(before, after); };
        const View made = isRow
            ? DynamicHStack(pui::VerticalAlignment::center, current.spacing, current.isLazy,
                resolvedValue(*data_, &ViewData::layoutVerticallyForSizeCategoryLargerThan, *contentProvider_),
                std::move(content))
            : DynamicVStack(pui::HorizontalAlignment::leading, current.spacing, current.isLazy, std::move(content));
        const View scrolled = dynamicScrolling(
            made, data_, isRow ? pui::AxisSet::onlyHorizontal() : pui::AxisSet::onlyVertical(), contentProvider_);
        const auto [firstEdge, first, secondEdge, second] = isRow
            ? std::tuple(pui::Edge::top, inset.top, pui::Edge::bottom, inset.bottom)
            : std::tuple(pui::Edge::leading, inset.leading, pui::Edge::trailing, inset.trailing);
        return scrolled.padding(pui::EdgeSet::of(firstEdge), first).padding(pui::EdgeSet::of(secondEdge), second);
    }

    View grid() const
    {
        const auto current = style();
        const auto& options = manager_->options(data_);
        auto columns = current.columns;
        if (current.autoAdjustNumberOfColumns && static_cast<std::int64_t>(options.size()) < columns)
            columns = static_cast<std::int64_t>(options.size());
        std::vector<DynamicGridItem> items;
        const auto self = *this;
        for (const auto& option : options)
            items.emplace_back(option.identifier ? pui::ViewId(*option.identifier) : pui::ViewId(),
                [self, option] { return self.cell(option); });
        const bool centred = current.layout == CustomPickerStyle::Layout::horizontallyCenteredGrid;
        // The lazy grid has no centred form and would draw no option: a centred grid is eager.
        const bool lazy = current.isLazy && !centred;
        const auto count = static_cast<int>(std::clamp<std::int64_t>(columns, 0, 1 << 20));
        const View made = DynamicGridView(count, current.spacing, current.rowSpacing, lazy,
            centred ? DynamicGridLayout::horizontallyCentered : DynamicGridLayout::vertical, std::move(items));
        const auto& inset = current.contentInset;
        return made.padding(pui::EdgeInsets{inset.top, inset.leading, inset.bottom, inset.trailing});
    }

    View cell(const Option& option) const
    {
        View content = optionContent(option);
        if (!manager_->isSelectable(option))
            return content;
        const auto self = *this;
        const View button
            = pui::Button(content.contentShape(pui::Shape::rectangle()), [self, option] { self.tap(option); });
        return buttonStyleForDataModifier(button, data_, contentProvider_);
    }

    View optionContent(const Option& option) const
    {
        const bool selected = manager_->isSelected(option.tag);
        const auto templateNode = PickerViewDataConfigurator::SubViewProvider::subview(
            selected ? SubView::selectedTemplate : SubView::defaultTemplate, *data_);
        View content = viewFactory(templateNode, manager_->contentProvider(option.identifier));
        const auto hint = pickerOptionHint(option.index, manager_->options(data_).size());
        if (!selected)
            return content.accessibilityHint(hint);
        return content.accessibilityAddTraits("isSelected")
            .accessibilityAddTraits("isButton")
            .accessibilityHint(hint)
            .focusable(pui::FocusableModifier{});
    }

    void tap(const Option& option) const
    {
        const auto manager = manager_;
        const auto data = data_;
        const auto provider = contentProvider_;
        const auto work = [manager, data, provider, tag = option.tag] {
            // A static picker is always single, whatever its style says: it selects.
            if (manager->isMultiSelection())
                manager->toggle(tag);
            else
                manager->select(tag, true);
            manager->performActions();
            manager->trackValueChanged();
        };
        if (style().animateSelection)
            pui::withAnimation(work);
        else
            work();
    }

    std::shared_ptr<PickerViewManager> manager_;
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
    pui::ContentSizeCategory sizeCategory_;
};

} // namespace

View pickerViewStyleModifier(const View& content, PickerViewStyle style)
{
    switch (style) {
    case PickerViewStyle::default_:
        return pui::pickerStyle(content, pui::PickerStyle::automatic);
    case PickerViewStyle::segmented:
        return pui::pickerStyle(content, pui::PickerStyle::segmented);
    case PickerViewStyle::inline_:
        return pui::pickerStyle(content, pui::PickerStyle::inlined);
    case PickerViewStyle::custom:
        break;
    }
    return content;
}

std::string pickerOptionHint(std::ptrdiff_t index, std::size_t count)
{
    std::string text = StringTables::shared().localized("%lld of %lld");
    for (const auto& number : {std::to_string(index + 1), std::to_string(count)}) {
        const auto at = text.find("%lld");
        if (at == std::string::npos)
            break;
        text.replace(at, 4, number);
    }
    return text;
}

View systemPickerView(const std::shared_ptr<PickerViewManager>& manager, const std::shared_ptr<ViewData>& data,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings)
{
    // Options sharing a tag share one row: the first stands for them all.
    std::vector<std::pair<std::string, View>> rows;
    for (const auto& option : manager->options(data)) {
        if (std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.first == option.tag; }))
            continue;
        rows.emplace_back(option.tag, viewFactory(option.viewData, manager->contentProvider(option)));
    }
    pui::Binding<std::string> selection([manager] { return manager->selection.get(); },
        [manager](std::string value) {
            if (value == manager->selection.get())
                return;
            manager->select(value, true);
            manager->performActions();
            manager->trackValueChanged();
        },
        pui::observing(manager->selection));
    const View control = pui::Picker(pui::EmptyView(), std::move(selection), std::move(rows));
    const View styled
        = pickerViewStyleModifier(control, resolvedValue(*data, &ViewData::pickerViewStyle, *contentProvider));
    return pickerFrame(styled, manager, data, contentProvider, settings);
}

View customPickerView(const std::shared_ptr<PickerViewManager>& manager, const std::shared_ptr<ViewData>& data,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings,
    pui::ContentSizeCategory sizeCategory)
{
    const View layout = CustomPicker(manager, data, contentProvider, sizeCategory).layout();
    return pickerFrame(layout, manager, data, contentProvider, settings);
}

// The picker sizes itself: the parent's geometry is not used.
View pickerView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<pui::GeometryProxy> /*geometry*/)
{
    if (data)
        PickerViewDataConfigurator::addMissingTemplates(*data);
    // One manager per construction of this view: the view's own renders (after a choice, say)
    // keep it, a new construction by the parent makes a new one, which takes the choice back
    // from the page's published values.
    struct Kept {
        std::shared_ptr<const int> construction;
        std::shared_ptr<PickerViewManager> manager;
    };
    auto construction = std::make_shared<const int>(0);
    return controlNodeView("PickerView", std::move(data), std::move(contentProvider),
        [construction](pui::BodyContext& context,
            const std::shared_ptr<CompositeSettings>& settings, const std::shared_ptr<ViewData>& node,
            const std::shared_ptr<ContentProvider>& provider) {
            const auto kept = context.state<std::shared_ptr<Kept>>(std::make_shared<Kept>()).get();
            if (kept->construction != construction || !kept->manager) {
                kept->construction = construction;
                kept->manager = PickerViewManager::make(node, provider, settings);
            }
            const auto& manager = kept->manager;
            context.dependOn(*manager);
            if (node->pickerViewStyle() == PickerViewStyle::custom)
                return customPickerView(manager, node, provider, settings, context.environment<pui::SizeCategoryKey>());
            return systemPickerView(manager, node, provider, settings);
        });
}

void registerPickerViews(ViewBuilders& builders)
{
    builders.set(FactoryView::pickerView, [](const ViewArguments& arguments) {
        return pickerView(arguments.data, arguments.contentProvider, arguments.geometry);
    });
    builders.set(FactoryView::multiLevelPickerView, [](const ViewArguments& arguments) {
        return multiLevelPickerView(arguments.data, arguments.contentProvider, arguments.geometry, arguments.settings);
    });
}

} // namespace vitrane::ui
