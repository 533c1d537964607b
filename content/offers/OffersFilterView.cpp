#include "content/offers/OffersFilterView.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "content/contentdata/ContentData.h"
#include "content/offers/AppearanceTrigger.h"
#include "content/offers/OfferProviderManager.h"
#include "content/package/Package.h"
#include "content/providers/ComplexViewDescriptor.h"
#include "content/providers/PackageContentProvider.h"
#include "foundation/coding/Coding.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/actions/Action.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/layout/DynamicStacks.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataAccessibility.h"
#include "viewengine/node/ViewDataLayout.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"

namespace vitrane::core {

namespace pui = platform::ui;
using pui::View;

namespace {

// Rows and the clear button take their padding as stored: no runtime state applies.
constexpr const ui::StateProperty* noStateProperty = nullptr;

enum Section : std::size_t { tradeInSection = 0, paymentTypeSection = 1, storageSection = 2 };
enum Item : std::size_t { headerItem = 0, selectedItem = 1, notSelectedItem = 2 };

const ui::UserEvent* firstEvent(const ui::ViewData& node, ui::UserEventTrigger trigger)
{
    const auto& events = node.userEvents();
    const auto found
        = std::find_if(events.begin(), events.end(), [&](const auto& event) { return event.eventTrigger == trigger; });
    return found == events.end() ? nullptr : &*found;
}

void replaceAll(std::string& text, std::string_view token, std::string_view replacement)
{
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + replacement.size()))
        text.replace(at, token.size(), replacement);
}

} // namespace

OffersFilterView::OffersFilterView(std::shared_ptr<OfferProviderManager> manager,
    std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<PackageContentProvider> contentProvider)
    : manager_(std::move(manager))
    , viewData_(viewData ? std::move(viewData) : std::make_shared<ui::ViewData>())
    , contentProvider_(std::move(contentProvider))
{
}

OffersFilterData OffersFilterView::data() const
{
    auto decoded = ui::decodedGeneralData<OffersFilterData>(*viewData_);
    return decoded ? std::move(*decoded) : OffersFilterData();
}

std::shared_ptr<ui::ContentProvider> OffersFilterView::contentProvider() const
{
    return contentProvider_->contentProvider();
}

std::shared_ptr<ui::ViewData> OffersFilterView::templateNode(std::size_t section, std::size_t item) const
{
    const auto& sections = viewData_->views();
    if (section < sections.size() && sections[section]) {
        const auto& items = sections[section]->views();
        if (item < items.size() && items[item])
            return items[item];
    }
    return std::make_shared<ui::ViewData>();
}

std::shared_ptr<ui::ContentProvider> OffersFilterView::optionProvider(const std::string& option) const
{
    return PackageContentProvider::make(contentProvider_->package(), option, contentProvider_->productIdentifier(),
        contentProvider_->network(), contentProvider_->qrCodeUrl())
        ->contentProvider();
}

void OffersFilterView::repairSelections() const
{
    const auto payments = manager_->paymentTypeOptions().get();
    if (std::find(payments.begin(), payments.end(), manager_->selectedPaymentType().get()) == payments.end())
        manager_->setSelectedPaymentType(payments.empty() ? PaymentType::payInFull : payments.front());
    const auto capacities = manager_->capacityOptions().get();
    if (std::find(capacities.begin(), capacities.end(), manager_->selectedCapacity().get()) == capacities.end())
        manager_->setSelectedCapacity(capacities.empty() ? std::string() : capacities.front());
}

void OffersFilterView::selectPaymentType(PaymentType type, const std::shared_ptr<ui::CompositeSettings>& settings) const
{
    const auto face = contentProvider();
    const auto record = data();
    manager_->setSelectedPaymentType(type);
    const bool monthly = type == PaymentType::payMonthly;
    const auto actions = ui::resolvedValue(record,
        monthly ? &OffersFilterData::onPayMonthlySelectedActions : &OffersFilterData::onPayInFullSelectedActions,
        *face);
    if (!actions.empty())
        ui::performActions(actions, settings, face);
    if (const auto* event = firstEvent(*viewData_,
            monthly ? ui::UserEventTrigger::selectedPayMonthlyOption : ui::UserEventTrigger::selectedPayInFullOption))
        ui::AnalyticsStub::track(*event, *viewData_, *face);
}

void OffersFilterView::selectCapacity(
    const std::string& capacity, const std::shared_ptr<ui::CompositeSettings>& settings) const
{
    const auto face = contentProvider();
    const auto record = data();
    manager_->setSelectedCapacity(capacity);
    const auto actions = ui::resolvedValue(record, &OffersFilterData::onCapacitySelectionChangedActions, *face);
    if (!actions.empty())
        ui::performActions(actions, settings, face);
    if (const auto* event = firstEvent(*viewData_, ui::UserEventTrigger::selectedCapacityOption)) {
        // The node keeps its event as written; the tracked copy names the capacity.
        auto named = *event;
        auto name = named.eventName();
        replaceAll(name, "<storageoption>", capacity);
        named.setEventName(std::move(name));
        ui::AnalyticsStub::track(named, *viewData_, *face);
    }
}

void OffersFilterView::clearTradeIn() const
{
    manager_->setSelectedTradeInIdentifier(std::nullopt);
}

View OffersFilterView::row(std::size_t section, const OffersFilterData& data,
    const std::shared_ptr<ui::CompositeSettings>& /*settings*/, std::vector<View> items) const
{
    const auto& face = *contentProvider();
    const auto spacing = ui::resolvedValue(data, &OffersFilterData::itemsRowSpacing, face);
    const auto insets
        = ui::edgeInsets(ui::resolvedValue(data, &OffersFilterData::itemsRowPadding, face), noStateProperty);
    auto content = [items = std::move(items), insets]() {
        std::vector<View> shown;
        shown.reserve(items.size() + 2);
        shown.push_back(pui::Spacer(0).frame(insets.leading, std::nullopt));
        shown.insert(shown.end(), items.begin(), items.end());
        shown.push_back(pui::Spacer(0).frame(insets.trailing, std::nullopt));
        return shown;
    };
    auto stack = ui::DynamicHStack(pui::VerticalAlignment::center, spacing, false, std::nullopt, std::move(content))
                     .padding(pui::EdgeInsets{insets.top, 0, insets.bottom, 0});
    return pui::VStack(pui::HorizontalAlignment::center, 0.0,
        {ui::compositeView(templateNode(section, headerItem), contentProvider()), std::move(stack)});
}

View OffersFilterView::clearButton(
    const OffersFilterData& data, const std::shared_ptr<ui::CompositeSettings>& settings) const
{
    const auto face = contentProvider();
    const auto image = ui::resolvedValue(data, &OffersFilterData::clearButtonImage, *face);
    // The colour is resolved as a whole: a variation wins when the colour it gives differs from the
    // default record's.
    const auto colour = ui::resolvedValue(
        data, [&face](const OffersFilterData& record) { return record.clearButtonColor.color(*face); }, *face);
    const auto size = ui::resolvedValue(
        data, [](const OffersFilterData& record) { return record.clearButtonFont.fontSize; }, *face);
    const auto weightName = ui::resolvedValue(
        data, [](const OffersFilterData& record) { return record.clearButtonFont.fontWeight; }, *face);
    const auto padding
        = ui::edgeInsets(ui::resolvedValue(data, &OffersFilterData::clearButtonPadding, *face), noStateProperty);
    const auto offset = ui::resolvedValue(data, &OffersFilterData::clearButtonOffset, *face);

    // A size of 0 or less (the default record's -1) gives none: the body text's size then.
    auto font = size > 0 ? pui::Font::system(size) : pui::Font::body();
    if (const auto weight = ui::fontWeightNamed(weightName))
        font = font.withWeight(*weight);
    View label = View(pui::Image::symbol(image)).font(font);
    if (colour)
        label = label.foregroundColor(*colour);
    label = label.padding(padding).contentShape(pui::Shape::rectangle());

    const auto states = settings ? settings->stateProperties : ui::StateProperties();
    const auto& info = viewData_->accessibilityInfo();
    const auto accessibilityLabel = ui::boundLabel(info, *viewData_, *face, states);
    const auto accessibilityHint = ui::boundHint(info, *viewData_, *face, states);
    // Clearing the device keeps its capacity.
    auto button = pui::Button(std::move(label), [filter = copy()] { filter.clearTradeIn(); });
    return pui::buttonStyle(button, pui::ButtonStyle::plain())
        .offset(offset.x, offset.y)
        .accessibilityLabel(accessibilityLabel.value_or(std::string()))
        .accessibilityHint(accessibilityHint.value_or(std::string()));
}

View OffersFilterView::tradeInRow(
    const OffersFilterData& data, const std::shared_ptr<ui::CompositeSettings>& settings) const
{
    if (!manager_->tradeInSelectionSupported().get())
        return pui::EmptyView();
    View item = manager_->selectedTradeInIdentifier().get()
        ? pui::ZStack(pui::Alignment::center(),
            {ui::compositeView(templateNode(tradeInSection, selectedItem), contentProvider()),
                pui::HStack(
                    pui::VerticalAlignment::center, std::nullopt, {pui::Spacer(), clearButton(data, settings)})})
        : ui::compositeView(templateNode(tradeInSection, notSelectedItem), contentProvider());
    return row(tradeInSection, data, settings, {std::move(item)});
}

View OffersFilterView::paymentTypeRow(
    const OffersFilterData& data, const std::shared_ptr<ui::CompositeSettings>& settings) const
{
    const auto& options = manager_->paymentTypeOptions().get();
    const auto& provider = manager_->contentProvider();
    const auto package = provider ? provider->package() : nullptr;
    const auto content = package ? package->currentContentData() : nullptr;
    if (!content || !content->config.flags.showMonthlyAndInFullOfferSeparately || options.size() <= 1)
        return pui::EmptyView();
    const auto selected = manager_->selectedPaymentType().get();
    std::vector<std::pair<pui::ViewId, View>> cells;
    for (const auto option : options) {
        const std::string raw(foundation::rawValue(option));
        View cell = option == selected
            ? ui::compositeView(templateNode(paymentTypeSection, selectedItem), optionProvider(raw))
            : ui::compositeView(templateNode(paymentTypeSection, notSelectedItem), optionProvider(raw))
                  .onTapGesture([filter = copy(), option, settings] { filter.selectPaymentType(option, settings); });
        cells.emplace_back(pui::ViewId(raw), std::move(cell));
    }
    return row(paymentTypeSection, data, settings, {pui::ForEach(std::move(cells))});
}

View OffersFilterView::storageRow(
    const OffersFilterData& data, const std::shared_ptr<ui::CompositeSettings>& settings) const
{
    const auto selected = manager_->selectedCapacity().get();
    std::vector<std::pair<pui::ViewId, View>> cells;
    for (const auto& capacity : manager_->capacityOptions().get()) {
        View cell = capacity == selected
            ? ui::compositeView(templateNode(storageSection, selectedItem), optionProvider(capacity))
            : ui::compositeView(templateNode(storageSection, notSelectedItem), optionProvider(capacity))
                  .onTapGesture([filter = copy(), capacity, settings] { filter.selectCapacity(capacity, settings); });
        cells.emplace_back(pui::ViewId(capacity), std::move(cell));
    }
    return row(storageSection, data, settings, {pui::ForEach(std::move(cells))});
}

OffersFilterView OffersFilterView::copy() const
{
    return OffersFilterView(manager_, viewData_, contentProvider_);
}

View OffersFilterView::body(pui::BodyContext& context) const
{
    context.dependOn(*manager_);
    context.dependOn(*viewData_);
    const auto settings = context.environment<ui::CompositeSettingsKey>();
    const auto record = data();

    const auto tradeInKey = manager_->selectedTradeInIdentifier().get().value_or(std::string()) + "-"
        + manager_->selectedTradeInCapacity().get().value_or(std::string());
    const std::string paymentKey(foundation::rawValue(manager_->selectedPaymentType().get()));
    const auto storageKey = manager_->selectedCapacity().get();

    return pui::VStack(pui::HorizontalAlignment::center, 0.0,
        {tradeInRow(record, settings).id(pui::ViewId(tradeInKey)),
            paymentTypeRow(record, settings).id(pui::ViewId(paymentKey)),
            storageRow(record, settings).id(pui::ViewId(storageKey)),
            pui::makeView<AppearanceTriggerView>(record, contentProvider()).accessibilityHidden(true)})
        .onAppear([filter = copy()] { filter.repairSelections(); })
        .onDisappear([filter = copy(), settings] {
            const auto face = filter.contentProvider();
            const auto actions = ui::resolvedValue(filter.data(), &OffersFilterData::onAppearFromTopActions, *face);
            if (!actions.empty())
                ui::performActions(actions, settings, face);
        });
}

std::shared_ptr<ui::ViewData> OffersFilterView::templateViewData()
{
    const auto settings = foundation::coding::encode(OffersFilterData(),
        {.dates = foundation::coding::DateStrategy::iso8601, .prettyPrinted = true, .sortedKeys = true});
    auto root = complexTemplateNode(
        ComplexViewType::offersFilter, settings.isSuccess() ? std::string_view(settings.value()) : std::string_view());
    ui::ViewDataList sections;
    for (const char* sectionName : {"Trade-In Options", "Payment Type Options", "Storage Options"}) {
        auto section = std::make_shared<ui::ViewData>(ui::ViewType::hstack);
        section->setName(sectionName);
        ui::ViewDataList items;
        for (const char* itemName : {"Header", "Selected", "Not Selected"}) {
            auto item = std::make_shared<ui::ViewData>(ui::ViewType::vstack);
            item->setName(itemName);
            items.push_back(std::move(item));
        }
        section->setViews(std::move(items));
        sections.push_back(std::move(section));
    }
    root->setViews(std::move(sections));
    root->visitDescendants([](ui::ViewData& node) { node.setIsAutoGenerated(true); });
    return root;
}

} // namespace vitrane::core
