#include "app/settings/SettingsZudContent.h"

#include <any>
#include <utility>

#include "app/configuration/Configuration.h"
#include "app/daemon/QVADemodManager.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/localization/LocalizationManager.h"
#include "app/planogram/PlanogramViewInputs.h"
#include "app/planogram/PlanogramViewZud.h"
#include "app/server/ServerReachabilityManager.h"
#include "app/session/Session.h"
#include "app/settings/StoreSearch.h"
#include "content/dataservices/SystemDataService.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ContextMenu.h"
#include "platform/ui/controls/Help.h"
#include "platform/ui/controls/Picker.h"
#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/controls/Redacted.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/layout/SymbolCatalogue.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"

namespace vitrane::app {

namespace ui = platform::ui;
using vitrane::core::Country;
using vitrane::core::Store;
using PackageDetails = SettingsZudContentData::PackageDetails;

namespace {

// Set once by the program on the main thread, read there by every pane.
SettingsZudContent::LifecycleSource& paneLifecycleSource()
{
    static SettingsZudContent::LifecycleSource source;
    return source;
}

SettingsZudContent::DataFactory& paneDataFactory()
{
    static SettingsZudContent::DataFactory factory;
    return factory;
}

std::function<bool()>& deviceLockSource()
{
    static std::function<bool()> source;
    return source;
}

std::function<PlanogramViewInputs()>& planogramInputsSource()
{
    static std::function<PlanogramViewInputs()> source;
    return source;
}

std::shared_ptr<Lifecycle> paneLifecycle()
{
    const auto& source = paneLifecycleSource();
    return source ? source() : nullptr;
}

bool deviceLocked()
{
    const auto& source = deviceLockSource();
    if (source)
        return source();
    const auto manager = QVADemodManager::sharedManager();
    return manager && manager->isFrozen();
}

// The content data of one place in the view tree: the box is the pane's state, so the object it
// comes to hold lives exactly as long as that place; the factory fills it at the first
// evaluation there.
struct PaneDataBox {
    std::shared_ptr<SettingsZudContentData> data;
};

// Rescans of the builder previews, one after the other: each request waits until the scans asked
// for before it have finished.
class PreviewRescans : public std::enable_shared_from_this<PreviewRescans> {
public:
    void request(const std::shared_ptr<SettingsZudContentData>& data)
    {
        ++pending_;
        if (!running_)
            next(data);
    }

private:
    void next(const std::weak_ptr<SettingsZudContentData>& weakData)
    {
        const auto data = weakData.lock();
        if (pending_ == 0 || !data) {
            running_ = false;
            pending_ = 0;
            return;
        }
        --pending_;
        running_ = true;
        data->loadPreviews([self = shared_from_this(), weakData] { self->next(weakData); });
    }

    int pending_ = 0;
    bool running_ = false;
};

// The rescans each listener runs, kept with the pane's state.
struct PaneListeners {
    std::shared_ptr<PreviewRescans> afterPackageChange = std::make_shared<PreviewRescans>();
    std::shared_ptr<PreviewRescans> afterActivation = std::make_shared<PreviewRescans>();
};

// Notifications of one name on the default centre, for onReceive: observed while the view that
// receives them is shown, and no longer once it has gone.
ui::SubscriptionHook notificationsNamed(std::string_view name)
{
    return [name = std::string(name)](ui::ValueSink sink) {
        auto& center = platform::NotificationCenter::defaultCenter();
        const auto token = center.addObserver(name, {}, std::nullopt, [sink](const platform::Notification&) {
            sink(std::any());
        });
        return ui::Subscription([token] { platform::NotificationCenter::defaultCenter().removeObserver(token); });
    };
}

// One section of the content form: an optional header above its rows on a rounded panel.
ui::View formSection(std::optional<ui::View> header, std::vector<ui::View> rows)
{
    std::vector<ui::View> padded;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (index > 0)
            padded.push_back(ui::Divider());
        padded.push_back(rows[index]
                             .padding(ui::EdgeInsets{8, 12, 8, 12})
                             .frame(ui::FrameBounds{.maxWidth = ui::infinity}, ui::Alignment::leading()));
    }
    ui::View panel = ui::VStack(ui::HorizontalAlignment::leading, 0, std::move(padded))
                         .background(ui::View(ui::Color::systemBackground()))
                         .cornerRadius(8);
    if (!header)
        return panel;
    return ui::VStack(ui::HorizontalAlignment::leading, 6, {header->padding(ui::EdgeSet::of(ui::Edge::leading), 12), panel});
}

// The pane's views for one rendering: what the body read and the state it holds.
struct PaneView {
    std::shared_ptr<Lifecycle> lifecycle;
    std::shared_ptr<SettingsZudContentData> data;
    std::shared_ptr<ServerReachabilityManager> serverReachability;
    ui::State<bool> showPlanoSync;
    ui::State<bool> showConfirmPackageDeleteAlert;
    ui::State<std::optional<PackageDetails>> packageIsLoading;
    OpenWindowAction openWindow;
    std::shared_ptr<PaneListeners> listeners;
    bool locked = false;
    bool internalDevice = false;

    std::string text(std::string_view key, std::string_view defaultText) const
    {
        const auto manager = lifecycle ? lifecycle->localizationManager() : nullptr;
        return manager ? manager->localizedString(key, defaultText) : std::string(defaultText);
    }

    // --- The reconfigure form (no server token)

    ui::View reconfigureForm() const
    {
        const auto owner = lifecycle;
        ui::View row = ui::HStack(ui::VerticalAlignment::center, std::nullopt,
            {ui::Text(text("QVA.Reconfigure.Title", "Reconfigure")).id("reconfigureTitle"), ui::Spacer(),
                ui::View(ui::Button(text("QVA.Authenticate.ButtonTitle", "Authenticate…"),
                             [owner] {
                                 if (owner)
                                     owner->actualReconfigure();
                             }))
                    .id("authenticate")});
        return form({formSection(std::nullopt, {row})}).id("reconfigureForm");
    }

    // --- The content form

    ui::View contentForm() const
    {
        std::vector<ui::View> sections{installedSection(), setupSection()};
        if (internalDevice)
            sections.push_back(previewsSection());
        const auto model = data;
        const auto flag = showPlanoSync;
        const auto self = *this;
        return form(std::move(sections))
            .accessibilityElement(ui::AccessibilityChildBehavior::contain)
            .accessibilityLabel(text("QVA.Content.Title", "Content"))
            .id("contentForm")
            .onAppear([model] { model->loadRegions(); })
            .sheet(flag.binding(), [self] { return self.planogramSheet(); })
            .disabled(locked);
    }

    static ui::View form(std::vector<ui::View> sections)
    {
        return ui::ScrollView(
            ui::VStack(ui::HorizontalAlignment::leading, 16, std::move(sections)).padding(16))
            .background(ui::View(ui::Color::secondarySystemBackground()));
    }

    // The installed demo content, with the listener that follows the displayed package.
    ui::View installedSection() const
    {
        ui::View row;
        if (const auto& installed = data->installedPackage.get()) {
            const auto flag = showConfirmPackageDeleteAlert;
            const auto model = data;
            const std::string removeText = text("QVA.AX.PackagePreview.RemoveDemoContent", "Remove Demo Content");
            ui::View remove = ui::help(ui::buttonStyle(ui::Button(ui::Image::symbol("xmark.circle.fill")
                                                                      .foregroundColor(ui::Color::secondaryLabel()),
                                                           [flag] { flag.set(true); }),
                                           ui::ButtonStyle::plain())
                                           .accessibilityLabel(removeText)
                                           .accessibilityValue(installed->title)
                                           .id("removeDemoContent"),
                removeText);
            remove = remove.alert(ui::Text(text("QVA.Settings.RemoveDemoContent", "Remove Demo Content")), flag.binding(),
                {{ui::Text(text("QVA.Settings.RemoveDemoContent", "Remove Demo Content")).id("removeDemoContentConfirm"),
                     ui::ButtonRole::destructive, [model] { model->removeDemoContent(); }},
                    {ui::Text(text("QVA.Cancel.Title", "Cancel")).id("removeDemoContentCancel"), ui::ButtonRole::cancel,
                        {}}},
                ui::Text(text("QVA.Settings.RemovePackage.Message",
                    "Removing Scovel's demo content will require a Plano sync to reinstall.")));
            row = ui::HStack(ui::VerticalAlignment::center, std::nullopt,
                {remove, SettingsZudContent::packageSummary(*installed, locked, "installedTitle"), ui::Spacer()});
        } else {
            row = ui::Text(text("QVA.Content.NoContentInstalled", "No Demo Content Installed"))
                      .font(ui::Font::body().italicized())
                      .foregroundColor(ui::Color::secondaryLabel())
                      .id("noContentInstalled")
                      .frame(ui::FrameBounds{.maxWidth = ui::infinity, .minHeight = 30});
        }
        const auto model = data;
        const auto loading = packageIsLoading;
        const auto rescans = listeners->afterPackageChange;
        return formSection(std::nullopt, {row})
            .id("installedSection")
            .onReceive("Lifecycle.packageChanged", notificationsNamed(LifecycleNotificationName::packageChanged),
                [model, loading, rescans](const std::any&) {
                    loading.set(std::nullopt);
                    model->loadInstalledPackage();
                    rescans->request(model);
                });
    }

    // --- Region, store and planogram

    ui::View loadingIndicator(const char* id) const
    {
        return ui::View(ui::ProgressView()).frame(16, 16).padding(ui::EdgeSet::of(ui::Edge::trailing), 4).id(id);
    }

    ui::View searchButton(const std::string& title, const char* id) const
    {
        if (!internalDevice)
            return ui::EmptyView();
        const auto open = openWindow;
        return ui::buttonStyle(ui::Button(ui::Image::symbol("magnifyingglass.circle.fill")
                                              .foregroundColor(ui::Color::secondaryLabel()),
                                   [open] { open(StoreSearch::windowIdentifier); }),
            ui::ButtonStyle::plain())
            .accessibilityLabel(title)
            .id(id);
    }

    ui::View spinnerRow(const std::string& label, const char* id) const
    {
        return ui::HStack(ui::VerticalAlignment::center, std::nullopt, {ui::Text(label), ui::Spacer(), loadingIndicator(id)});
    }

    ui::View regionRow() const
    {
        const std::string title = text("QVA.Store.Region", "Region");
        if (data->loadingRegions.get())
            return spinnerRow(title, "regionSpinner");
        std::vector<std::pair<std::optional<Country>, ui::View>> options;
        options.emplace_back(std::nullopt, ui::Text(""));
        for (const auto& region : data->regions.get())
            options.emplace_back(region, ui::Text(region.countryName));
        return ui::HStack(ui::VerticalAlignment::center, std::nullopt,
            {ui::View(ui::Picker(ui::Text(title), platform::ui::bind(data->selectedRegion), std::move(options)))
                    .frame(ui::FrameBounds{.minWidth = 100, .maxWidth = ui::infinity}, ui::Alignment::leading())
                    .id("regionPicker"),
                searchButton("Search for Region", "searchRegion")});
    }

    ui::View storeRow() const
    {
        const std::string title = text("QVA.Store.Title", "Store");
        if (data->loadingStores.get() || data->loadingRegions.get())
            return spinnerRow(title, "storeSpinner");
        std::vector<std::pair<std::optional<Store>, ui::View>> options;
        options.emplace_back(std::nullopt, ui::Text(""));
        for (const auto& store : data->stores.get())
            options.emplace_back(store, ui::Text(store.displayName()));
        return ui::HStack(ui::VerticalAlignment::center, std::nullopt,
            {ui::View(ui::Picker(ui::Text(title), platform::ui::bind(data->selectedStore), std::move(options)))
                    .frame(ui::FrameBounds{.minWidth = 100, .maxWidth = ui::infinity}, ui::Alignment::leading())
                    .disabled(data->stores.get().empty())
                    .id("storePicker"),
                searchButton("Search for Store", "searchStore")});
    }

    ui::View planogramRow() const
    {
        // Asked at each rendering; reachability only once the sync itself may start.
        const bool enabled = data->canSyncPlanogram() && serverReachability && serverReachability->isReachable.get();
        const auto flag = showPlanoSync;
        return ui::HStack(ui::VerticalAlignment::center, std::nullopt,
            {ui::Text(text("QVA.Planogram.Title", "Plano")), ui::Spacer(),
                ui::View(ui::Button(text("QVA.Planogram.Sync.ButtonTitle", "Sync…"), [flag] { flag.set(true); }))
                    .disabled(!enabled)
                    .id("sync")});
    }

    ui::View setupSection() const
    {
        const auto model = data;
        const auto session = data->session();
        ui::View section = formSection(std::nullopt, {regionRow(), storeRow(), planogramRow()})
                               .id("setupSection")
                               .onChange<std::optional<Country>>(data->selectedRegion.get(),
                                   [model](const std::optional<Country>& from, const std::optional<Country>& to) {
                                       SettingsZudContent::regionChanged(*model, from, to);
                                   });
        if (!session)
            return section;
        auto connect = [session](ui::ValueSink sink) {
            auto cancellable = std::make_shared<platform::AnyCancellable>(session->selectedStore.publisher().sink(
                [sink](const std::optional<Store>& store) { sink(std::any(store)); }));
            return ui::Subscription([cancellable] { cancellable->cancel(); });
        };
        return section.onReceive("Session.selectedStore", std::move(connect), [model](const std::any& value) {
            if (const auto* store = std::any_cast<std::optional<Store>>(&value))
                SettingsZudContent::sessionStoreChanged(*model, *store);
        });
    }

    ui::View planogramSheet() const
    {
        ui::View content = ui::EmptyView();
        if (const auto& store = data->selectedStore.get()) {
            const auto& source = planogramInputsSource();
            PlanogramViewInputs inputs = source ? source() : PlanogramViewInputs{};
            const std::weak_ptr<SettingsZudContentData> model = data;
            if (!inputs.removeDemoContent) {
                inputs.removeDemoContent = [model] {
                    if (const auto held = model.lock())
                        held->removeDemoContent();
                };
            }
            content = ui::View(ui::makeView<PlanogramViewZud>(*store, showPlanoSync.binding(), std::move(inputs)))
                          .frame(ui::FrameBounds{.maxWidth = ui::infinity, .maxHeight = ui::infinity});
        }
        return content.frame(ui::FrameBounds{.minWidth = 300, .maxWidth = ui::infinity, .minHeight = 400,
                                 .maxHeight = ui::infinity})
            .environment<SettingsZudContentDataKey>(data)
            .id("planogramSheet");
    }

    // --- Builder previews

    ui::View previewsSection() const
    {
        std::vector<ui::View> rows;
        if (const auto& previews = data->previouslyPreviewedPackages.get()) {
            for (const auto& preview : *previews)
                rows.push_back(previewRow(preview));
        } else {
            rows.push_back(ui::Text(text("QVA.PackagePreview.NoPreviewsAvailable", "No Previews Available"))
                               .font(ui::Font::body().italicized())
                               .foregroundColor(ui::Color::secondaryLabel())
                               .id("noPreviews")
                               .frame(ui::FrameBounds{.maxWidth = ui::infinity})
                               .padding(ui::EdgeSet::of(ui::Edge::top), 6));
        }
        const auto model = data;
        const auto rescans = listeners->afterActivation;
        return formSection(
            ui::Text(text("QVA.PackagePreview.Title", "Previews")).font(ui::Font::body().withWeight(ui::FontWeight::medium)),
            std::move(rows))
            .id("previewsSection")
            .onReceive("didBecomeActive", notificationsNamed(platform::ApplicationNotification::didBecomeActive),
                [model, rescans](const std::any&) { rescans->request(model); })
            .onAppear([model, rescans] { rescans->request(model); });
    }

    ui::View previewStateIcon(const PackageDetails& preview) const
    {
        const std::string id = "previewState-" + preview.id.uuidString();
        const auto& loading = *packageIsLoading;
        if (loading && loading->id == preview.id)
            return ui::View(ui::ProgressView())
                .frame(16, 16)
                .padding(ui::EdgeSet::of(ui::Edge::trailing), 4)
                .offset(4, 4)
                .id(id);
        const auto& installed = data->installedPackage.get();
        if (installed && installed->id == preview.id)
            return ui::Image::symbol("checkmark.circle.fill")
                .font(ui::Font::body().bold())
                .foregroundColor(ui::Color::green())
                .offset(0, 4)
                .id(id);
        return ui::Image::symbol("square.and.arrow.down")
            .font(ui::Font::body().bold())
            .foregroundColor(ui::Color::secondaryLabel())
            .offset(0, 4)
            .id(id);
    }

    void installPreview(const PackageDetails& preview) const
    {
        const auto& installed = data->installedPackage.get();
        if (installed && installed->id == preview.id)
            return;
        packageIsLoading.set(preview);
        data->loadPreview(preview);
    }

    ui::View previewRow(const PackageDetails& preview) const
    {
        const std::string uuid = preview.id.uuidString();
        const auto model = data;
        ui::View remove = ui::buttonStyle(ui::Button(ui::Image::symbol("xmark.circle.fill")
                                                          .foregroundColor(ui::Color::secondaryLabel()),
                                               [model, preview] { model->deleteDemoPreviewContent(preview); }),
            ui::ButtonStyle::plain())
                              .accessibilityLabel(text("QVA.AX.PackagePreview.RemovePreview", "Remove Preview"))
                              .accessibilityValue(preview.title)
                              .id("removePreview-" + uuid);
        const auto self = *this;
        ui::View open = ui::help(ui::buttonStyle(ui::Button(previewStateIcon(preview), [self, preview] {
                                                     self.installPreview(preview);
                                                 }),
                                     ui::ButtonStyle::plain())
                                     .accessibilityValue(text("QVA.AX.Installed", "Installed"))
                                     .id("openPreview-" + uuid),
            text("QVA.PackagePreview.Installed", "Installed"));
        ui::View row = ui::HStack(ui::VerticalAlignment::center, std::nullopt,
            {remove,
                SettingsZudContent::packageSummary(preview, locked, "previewTitle-" + uuid)
                    .multilineTextAlignment(ui::TextAlignment::leading),
                ui::Spacer(), open})
                           .padding(ui::EdgeInsets{6, 0, 6, 0})
                           .contentShape(ui::Shape::rectangle());
        ui::View item = ui::Button("Delete Preview for \"" + preview.title + "\"",
            [model, preview] { model->deleteDemoPreviewContent(preview); });
        return ui::contextMenu(row.accessibilityElement(ui::AccessibilityChildBehavior::contain)
                                   .accessibilityLabel(preview.title),
            {item.id("deletePreviewMenuItem-" + uuid)})
            .id("preview-" + uuid);
    }
};

} // namespace

void SettingsZudContent::setApplicationLifecycle(LifecycleSource source)
{
    paneLifecycleSource() = std::move(source);
}

std::shared_ptr<Lifecycle> SettingsZudContent::applicationLifecycle()
{
    return paneLifecycle();
}

void SettingsZudContent::setDataFactory(DataFactory factory)
{
    paneDataFactory() = std::move(factory);
}

void SettingsZudContent::setDeviceLockSource(std::function<bool()> source)
{
    deviceLockSource() = std::move(source);
}

void SettingsZudContent::setPlanogramInputs(std::function<PlanogramViewInputs()> source)
{
    planogramInputsSource() = std::move(source);
}

bool SettingsZudContent::sameRegion(const Country& a, const Country& b)
{
    return a.countryCode3L == b.countryCode3L && a.countryCode2L == b.countryCode2L;
}

void SettingsZudContent::regionChanged(
    SettingsZudContentData& data, const std::optional<Country>& from, const std::optional<Country>& to)
{
    if (!to)
        return;
    if (from && sameRegion(*from, *to))
        return;
    const auto& selected = data.selectedStore.get();
    if (selected && sameRegion(selected->country, *to))
        return;
    // Another region than the store's, or no store yet: that region's stores, none selected.
    if (selected)
        data.selectedStore = std::nullopt;
    data.stores = std::vector<Store>{};
    data.loadStores();
}

void SettingsZudContent::sessionStoreChanged(SettingsZudContentData& data, const std::optional<Store>& store)
{
    if (!store)
        return;
    data.selectedRegion = store->country;
    const auto& known = vitrane::core::SystemDataService::shared()->stores().get();
    if (const auto found = known.find(store->country); found != known.end())
        data.stores = found->second;
    data.selectedStore = *store;
}

ui::View SettingsZudContent::packageSummary(const PackageDetails& package, bool locked, const std::string& id)
{
    return ui::VStack(ui::HorizontalAlignment::leading, 2,
        {ui::redacted(ui::Text(package.title).id(id), locked),
            ui::Text(package.id.uuidString())
                .font(ui::Font::caption2().withDesign(ui::FontDesign::monospaced))
                .foregroundColor(ui::Color::secondaryLabel())
                .id(id + "-uuid")});
}

SettingsZudContent::SettingsZudContent()
{
    // The tab's glyphs, whichever window of the program drew first.
    ui::installSymbolCatalogue();
    // Each read asks the application's lifecycle again, as the session and the reachability are
    // its own; the first one may make the lifecycle and with it the session.
    if (const auto lifecycle = paneLifecycle())
        session_ = lifecycle->session();
    if (const auto lifecycle = paneLifecycle())
        serverReachability_ = lifecycle->serverReachability();
}

ui::View SettingsZudContent::body(ui::BodyContext& context) const
{
    if (session_)
        context.dependOn(session_->qvxAuthToken);
    if (serverReachability_)
        context.dependOn(serverReachability_->isReachable);

    const auto box = context.state<std::shared_ptr<PaneDataBox>>(std::make_shared<PaneDataBox>()).get();
    if (!box->data) {
        const auto& factory = paneDataFactory();
        auto lifecycle = paneLifecycle();
        box->data = factory ? factory(std::move(lifecycle)) : SettingsZudContentData::make(std::move(lifecycle));
    }
    const auto showPlanoSync = context.state<bool>(false);
    const auto showConfirmPackageDeleteAlert = context.state<bool>(false);
    const auto packageIsLoading = context.state<std::optional<PackageDetails>>(std::nullopt);
    const auto searchFieldText = context.state<std::string>(std::string());
    (void)searchFieldText;
    const auto listeners = context.state<std::shared_ptr<PaneListeners>>(std::make_shared<PaneListeners>()).get();
    const auto openWindow = context.environment<OpenWindowKey>();
    if (!box->data)
        return ui::EmptyView();
    context.dependOn(*box->data);

    PaneView pane{box->data->lifecycle(), box->data, serverReachability_, showPlanoSync, showConfirmPackageDeleteAlert,
        packageIsLoading, openWindow, listeners};
    if (!session_ || !session_->qvxAuthToken.get())
        return pane.reconfigureForm().environment<SettingsZudContentDataKey>(box->data);

    pane.locked = deviceLocked();
    const auto& configuration = pane.lifecycle ? pane.lifecycle->configuration() : nullptr;
    const auto profiles = configuration ? configuration->installedProfiles() : std::nullopt;
    pane.internalDevice = profiles && !profiles->empty();
    return pane.contentForm().environment<SettingsZudContentDataKey>(box->data);
}

} // namespace vitrane::app
