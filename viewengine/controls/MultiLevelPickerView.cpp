#include "viewengine/controls/MultiLevelPickerView.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Shape.h"
#include "platform/ui/graphics/Transition.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/ScrollViewReader.h"
#include "platform/ui/runtime/Transaction.h"
#include "viewengine/actions/PaddingProperty.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/controls/ControlNodeView.h"
#include "viewengine/controls/MultiLevelPickerManager.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/modifiers/SelectionClearingModifier.h"
#include "viewengine/modifiers/StateReactionModifiers.h"
#include "viewengine/node/DefaultSubviews.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/properties/PickerConfiguration.h"

namespace vitrane::ui {

namespace pui = platform::ui;
using pui::View;

namespace {

using LevelOption = MultiLevelPickerOption;
using LevelOptions = std::vector<MultiLevelPickerOption>;
using PickerPart = MultiLevelPickerConfigurator::SubView;
using BandPart = MultiLevelPickerConfigurator::SecondaryPickerSubView;

void writeCellIdPart(std::string& out, const std::string& text)
{
    out += std::to_string(text.size());
    out += ':';
    out += text;
}

void writeCellId(std::string& out, const LevelOption& option)
{
    writeCellIdPart(out, option.identifier);
    writeCellIdPart(out, option.tag);
    if (!option.subOptions) {
        out += '-';
        return;
    }
    out += '[';
    for (const auto& sub : *option.subOptions)
        writeCellId(out, sub);
    out += ']';
}

std::optional<std::size_t> positionOf(const LevelOptions& options, const LevelOption& option)
{
    const auto found = std::find(options.begin(), options.end(), option);
    if (found == options.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - options.begin());
}

// Runs the scroll on the next turn of the main queue, animated with the standard animation or
// without any.
void scrollLater(const pui::ScrollViewProxy& proxy, pui::ViewId id, std::optional<pui::UnitPoint> anchor, bool animate)
{
    platform::DispatchQueue::main().async([proxy, id = std::move(id), anchor, animate] {
        const auto scroll = [&] { proxy.scrollTo(id, anchor); };
        if (animate)
            pui::withAnimation(scroll);
        else
            pui::withAnimation(std::nullopt, scroll);
    });
}

// The view value: the node's manager and options, built with it, and the view-local state.
class MultiLevelPicker {
public:
    MultiLevelPicker(std::shared_ptr<MultiLevelPickerManager> manager, std::shared_ptr<const LevelOptions> options,
        std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider, pui::BodyContext& context)
        : manager_(std::move(manager))
        , options_(std::move(options))
        , data_(std::move(data))
        , contentProvider_(std::move(contentProvider))
        , presentation_(context.environment<ViewPresentationBindingKey>())
        , showSecondaryPickerOption_(context.state<bool>(false))
        , selectedOption_(context.state<LevelOption>())
        , selectedSecondaryOption_(context.state<LevelOption>())
        , proxy_(context.state<std::shared_ptr<pui::ScrollViewProxy>>(std::make_shared<pui::ScrollViewProxy>()).get())
    {
    }

    View body(const std::shared_ptr<CompositeSettings>& settings) const
    {
        const auto self = *this;
        return pui::ScrollViewReader([self, settings](const pui::ScrollViewProxy& proxy) {
            *self.proxy_ = proxy;
            View content = pui::ScrollView(self.grid(), pui::AxisSet::onlyVertical(), true);
            content = applyCommonViewBehaviour(content, self.data_, self.contentProvider_, settings);
            content = content.onAppear([self, proxy] {
                if (self.selectedOption_->isEmptyOption())
                    self.syncWithManager(proxy);
            });
            content
                = content.onChange<bool>(*self.showSecondaryPickerOption_, [self, proxy](const bool&, const bool& now) {
                      if (now)
                          scrollLater(proxy, secondaryPickerIdentifier(self.insertionIndex()), std::nullopt,
                              self.configuration().animateScrollToPreviousSelection);
                  });
            content = resetSelection(content, self.data_, [self] {
                self.manager_->resetSelection();
                self.showSecondaryPickerOption_.set(false);
            });
            return clearSelection(content, self.data_, [self] {
                self.manager_->clearSelection();
                self.selectedOption_.set(LevelOption{});
                self.showSecondaryPickerOption_.set(false);
            });
        });
    }

    // Every announcement of the manager is looked at once the change is complete: a choice that
    // the highlights do not show (a reset, another view's publication) is followed.
    pui::ChangeHook followingTheManager() const
    {
        const auto self = *this;
        return [self](const std::function<void()>&) {
            auto token = std::make_shared<platform::AnyCancellable>(
                self.manager_->objectWillChange().sink([self](const platform::Void&) {
                    platform::DispatchQueue::main().async([self] {
                        const auto current = self.manager_->currentSelectionIdentifier();
                        if (current != self.selectedOption_->identifier
                            && current != self.selectedSecondaryOption_->identifier)
                            self.syncWithManager(*self.proxy_);
                    });
                }));
            return pui::Subscription([token] { token->cancel(); });
        };
    }

private:
    MultiLevelPickerConfiguration configuration() const
    {
        return resolvedValue(*data_, &ViewData::multiLevelPickerConfiguration, *contentProvider_);
    }

    std::size_t columnCount() const { return multiLevelPickerColumnCount(configuration().numberOfColumns); }
    std::size_t insertionIndex() const
    {
        return secondaryPickerInsertionIndex(*options_, *selectedOption_, columnCount());
    }

    View grid() const
    {
        const auto current = configuration();
        const auto columns = multiLevelPickerColumnCount(current.numberOfColumns);
        const auto split = secondaryPickerInsertionIndex(*options_, *selectedOption_, columns);
        std::vector<pui::GridItem> tracks(columns, pui::GridItem::flexible(10).withSpacing(current.columnSpacing));
        const auto cells = [this](std::size_t from, std::size_t to) {
            std::vector<std::pair<pui::ViewId, View>> items;
            for (std::size_t i = from; i < to; ++i)
                items.emplace_back(multiLevelPickerCellId((*options_)[i]), primaryCell((*options_)[i]));
            return std::vector<View>{pui::ForEach(std::move(items))};
        };
        std::vector<View> sections{pui::Section(pui::EmptyView(), cells(0, split), band(split)),
            pui::Section(pui::EmptyView(), cells(split, options_->size()))};
        const auto& padding = current.gridPadding;
        return pui::LazyVGrid(std::move(tracks), std::move(sections), pui::HorizontalAlignment::center, 0)
            .padding(pui::EdgeInsets{padding.top, padding.leading, padding.bottom, padding.trailing});
    }

    View primaryCell(const LevelOption& option) const
    {
        const bool highlighted = !option.isEmptyOption() && option == *selectedOption_;
        const auto templateNode
            = data_->child(static_cast<std::ptrdiff_t>(highlighted ? PickerPart::selected : PickerPart::default_));
        const auto self = *this;
        return plainButton(compositeView(templateNode, manager_->contentProvider(option.identifier)), [self, option] {
            self.selectOption(option, std::nullopt);
        }).padding(pui::EdgeSet::of(pui::Edge::bottom), configuration().rowSpacing);
    }

    // Closed, the band is an empty stack: its parts are inserted into it when it opens, which is
    // what lets them come in with their transitions.
    View band(std::size_t insertionIndex) const
    {
        const auto bandNode = data_->child(static_cast<std::ptrdiff_t>(PickerPart::secondaryPicker));
        std::vector<View> rows;
        pui::EdgeInsets insets;
        if (*showSecondaryPickerOption_) {
            const auto highlighted = *selectedOption_;
            rows.push_back(cascading(compositeView(secondaryTemplate(BandPart::header), contentProvider_)
                                         .id("Secondary picker title: " + highlighted.identifier),
                0));
            const auto subOptions = highlighted.subOptions.value_or(LevelOptions());
            std::vector<std::pair<pui::ViewId, View>> cells;
            const auto self = *this;
            for (std::size_t k = 0; k < subOptions.size(); ++k) {
                const auto& sub = subOptions[k];
                const auto part = sub == *selectedSecondaryOption_ ? BandPart::selected : BandPart::default_;
                const auto label
                    = compositeView(secondaryTemplate(part), manager_->secondaryContentProvider(sub.identifier));
                cells.emplace_back(multiLevelPickerCellId(sub),
                    cascading(plainButton(label, [self, sub] { self.selectSecondaryOption(sub); }), k + 1));
            }
            rows.push_back(pui::ForEach(std::move(cells)));
            insets = edgeInsets(resolvedValue(*bandNode, &ViewData::padding, *contentProvider_));
        }
        return pui::VStack(pui::HorizontalAlignment::center, bandNode->spacing(), std::move(rows))
            .padding(insets)
            .frame(pui::FrameBounds{.maxWidth = std::numeric_limits<double>::infinity()})
            .id(secondaryPickerIdentifier(insertionIndex));
    }

    static View plainButton(const View& label, std::function<void()> action)
    {
        return pui::buttonStyle(
            pui::Button(label.contentShape(pui::Shape::rectangle()), std::move(action)), pui::ButtonStyle::plain());
    }

    // A grandchild under the band's node, or a blank node where the picker lacks it.
    std::shared_ptr<ViewData> secondaryTemplate(BandPart part) const
    {
        const auto& views = data_->views();
        if (views.size() < 3 || !views[2])
            return std::make_shared<ViewData>();
        const auto& inner = views[2]->views();
        const auto position = static_cast<std::size_t>(part);
        return position < inner.size() && inner[position] ? inner[position] : std::make_shared<ViewData>();
    }

    // The band's parts come in one after another: moved up from the starting offset and faded in,
    // each delayed by its place; they leave at once.
    View cascading(const View& view, std::size_t index) const
    {
        const auto info = resolvedValue(*data_, &ViewData::cascadeAnimationInfo, *contentProvider_);
        if (!info.isEnabled)
            return view;
        auto animation = info.animationInfo.animation();
        if (animation)
            animation = animation->delayed(static_cast<double>(index) * info.delay);
        const auto insertion = pui::Transition::offset(0, info.startingYOffset)
                                   .combined(pui::Transition::opacity())
                                   .animation(animation);
        return view.transition(pui::Transition::asymmetric(insertion, pui::Transition::identity()));
    }

    void selectOption(const LevelOption& option, const std::optional<LevelOption>& subOption) const
    {
        selectedOption_.set(option);
        if (!option.hasSubOptions()) {
            showSecondaryPickerOption_.set(false);
            commitSelection(option.identifier, std::nullopt);
            return;
        }
        if (subOption
            && std::find(option.subOptions->begin(), option.subOptions->end(), *subOption)
                != option.subOptions->end()) {
            commitSelection(option.identifier, subOption);
            return;
        }
        // Closed now and open on the next turn, so that the band comes in anew below its row.
        selectedSecondaryOption_.set(LevelOption{});
        showSecondaryPickerOption_.set(false);
        const auto show = showSecondaryPickerOption_;
        platform::DispatchQueue::main().async([show] { show.set(true); });
    }

    void selectSecondaryOption(const LevelOption& subOption) const
    {
        selectedSecondaryOption_.set(subOption);
        selectOption(*selectedOption_, subOption);
    }

    void commitSelection(const std::string& primaryIdentifier, const std::optional<LevelOption>& subOption) const
    {
        manager_->select(
            primaryIdentifier, subOption ? std::optional<std::string>(subOption->identifier) : std::nullopt);
        presentation_.set(false);
        manager_->trackValueChanged();
    }

    void syncWithManager(const pui::ScrollViewProxy& proxy) const
    {
        const auto current = manager_->currentSelectionIdentifier();
        const auto holds = [&](const LevelOption& option) { return option.identifier == current; };
        const auto found = std::find_if(options_->begin(), options_->end(), [&](const LevelOption& option) {
            return holds(option)
                || (option.subOptions && std::any_of(option.subOptions->begin(), option.subOptions->end(), holds));
        });
        if (found == options_->end())
            return;
        selectedOption_.set(*found);
        if (found->subOptions) {
            const auto sub = std::find_if(found->subOptions->begin(), found->subOptions->end(), holds);
            if (sub != found->subOptions->end()) {
                selectedSecondaryOption_.set(*sub);
                showSecondaryPickerOption_.set(true);
                scrollToPreviousSelection(secondaryPickerIdentifier(insertionIndex()), proxy);
                return;
            }
        }
        if (static_cast<std::size_t>(found - options_->begin()) / columnCount() != 0)
            scrollToPreviousSelection(multiLevelPickerCellId(*found), proxy);
    }

    void scrollToPreviousSelection(pui::ViewId id, const pui::ScrollViewProxy& proxy) const
    {
        const auto current = configuration();
        if (!current.autoScrollToPreviousSelection)
            return;
        scrollLater(proxy, std::move(id), previousSelectionAnchor(*options_, *selectedOption_, columnCount()),
            current.animateScrollToPreviousSelection);
    }

    std::shared_ptr<MultiLevelPickerManager> manager_;
    std::shared_ptr<const LevelOptions> options_;
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
    pui::Binding<bool> presentation_;
    pui::State<bool> showSecondaryPickerOption_;
    pui::State<LevelOption> selectedOption_;
    pui::State<LevelOption> selectedSecondaryOption_;
    std::shared_ptr<pui::ScrollViewProxy> proxy_;
};

} // namespace

pui::ViewId multiLevelPickerCellId(const MultiLevelPickerOption& option)
{
    std::string id = "option ";
    writeCellId(id, option);
    return id;
}

std::size_t multiLevelPickerColumnCount(std::int64_t numberOfColumns)
{
    return static_cast<std::size_t>(std::clamp<std::int64_t>(numberOfColumns, 1, 1000));
}

std::size_t secondaryPickerInsertionIndex(const std::vector<MultiLevelPickerOption>& options,
    const MultiLevelPickerOption& highlighted, std::size_t columnCount)
{
    const auto position = positionOf(options, highlighted);
    const std::size_t after = position ? *position + 1 : 1;
    const std::size_t rowEnd = (after + columnCount - 1) / columnCount * columnCount;
    return std::min(rowEnd, options.size());
}

std::string secondaryPickerIdentifier(std::size_t insertionIndex)
{
    return "selector " + std::to_string(insertionIndex);
}

std::optional<pui::UnitPoint> previousSelectionAnchor(const std::vector<MultiLevelPickerOption>& options,
    const MultiLevelPickerOption& highlighted, std::size_t columnCount)
{
    const auto position = positionOf(options, highlighted);
    if (!position)
        return pui::UnitPoint::center();
    const std::size_t rowsBelow = (options.size() - *position - 1) / columnCount;
    if (rowsBelow < 3)
        return std::nullopt;
    return pui::UnitPoint::center();
}

View multiLevelPickerView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<pui::GeometryProxy>, std::shared_ptr<CompositeSettings> settings)
{
    if (!data)
        data = std::make_shared<ViewData>();
    auto manager = MultiLevelPickerManager::make(data, contentProvider, std::move(settings));
    auto options = std::make_shared<const LevelOptions>(manager->allOptions());
    return controlNodeView("MultiLevelPickerView", std::move(data), std::move(contentProvider),
        [manager = std::move(manager), options = std::move(options)](pui::BodyContext& context,
            const std::shared_ptr<CompositeSettings>& settings, const std::shared_ptr<ViewData>& node,
            const std::shared_ptr<ContentProvider>& provider) {
            const MultiLevelPicker picker(manager, options, node, provider, context);
            context.dependOn(picker.followingTheManager());
            return picker.body(settings);
        });
}

} // namespace vitrane::ui
