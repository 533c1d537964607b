#include "app/planogram/PlanogramDetailView.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bootstrap/PackageDownloadManager.h"
#include "app/errors/QVAError.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/planogram/PlanogramDemoContent.h"
#include "app/planogram/PlanogramViewSyncData.h"
#include "platform/accessibility/Announcer.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/List.h"
#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/description/ButtonRole.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Navigation.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"

namespace vitrane::app {

using namespace platform::ui;

namespace {

constexpr double actionsInset = 12;

// The look of the one action a page stands for: the label in white on the accent colour, dimmed
// while pressed.
class ProminentButtonStyle final : public ButtonStyle {
public:
    View makeBody(const ButtonStyleConfiguration& configuration, BodyContext&) const override
    {
        return configuration.label.foregroundColor(Color::white())
            .padding(EdgeInsets{6, 12, 6, 12})
            .background(View(ShapeView(Shape::roundedRectangle(6)).fill(Color::accentColor())))
            .opacity(configuration.isPressed ? 0.7 : 1);
    }
    std::string name() const override { return "prominent"; }
};

// A header row of the form: the text on the form's background, no row panel under it.
ListRow headerRow(ViewId id, View title)
{
    return ListRow{
        std::move(id), std::move(title).foregroundColor(Color::secondary()), View(Color::secondarySystemBackground())};
}

} // namespace

PlanogramDetailView::PlanogramDetailView(
    std::shared_ptr<PlanogramViewSyncData> data, Binding<bool> shouldShowPlanoSync, PlanogramViewInputs inputs)
    : data_(std::move(data))
    , shouldShowPlanoSync_(std::move(shouldShowPlanoSync))
    , inputs_(std::move(inputs))
{
}

namespace {

using Ids = PlanogramDetailView;

// The planogram's number (on an internal device), the hero product and the accessories.
std::vector<ListRow> productRows(const PlanogramViewSyncData& data, bool internalDevice)
{
    std::vector<ListRow> rows;
    const auto& productSet = data.selectedProductSet();
    if (internalDevice && productSet && productSet->planogramID) {
        rows.push_back(ListRow{Ids::planogramIDRowId,
            HStack({Text(localizedString("QVA.Planogram.PlanogramID", "Plano ID")), Spacer(),
                Text(*productSet->planogramID)}),
            std::nullopt});
    }
    // The hero section's header is the program's own text; the row labels are not shown.
    rows.push_back(headerRow(Ids::heroHeaderId, Text("Hero Product")));
    const auto& hero = data.heroProduct();
    rows.push_back(ListRow{Ids::heroRowId,
        Text(hero ? hero->name : localizedString("QVA.Planogram.NoHeroProductFound", "No Hero Product Found")),
        std::nullopt});
    rows.push_back(headerRow(Ids::accessoriesHeaderId,
        Text(localizedString("SKR.Planogram.Accessories", "Accessories"))
            .font(Font::body().withWeight(FontWeight::medium))));
    const auto& accessories = data.otherProducts();
    if (accessories) {
        for (const auto& product : *accessories)
            rows.push_back(
                ListRow{std::string(Ids::accessoryRowPrefix) + product.partNumber, Text(product.name), std::nullopt});
    }
    if (!accessories || accessories->empty()) {
        rows.push_back(ListRow{Ids::noAccessoriesRowId,
            Text(localizedString("QVA.Planogram.NoAccessories", "No Accessories")), std::nullopt});
    }
    return rows;
}

// Hears a package being displayed in the centre for as long as the view keeps it.
SubscriptionHook packageChangedHook(platform::NotificationCenter* center)
{
    return [center](ValueSink sink) {
        const auto token = center->addObserver(std::string(LifecycleNotificationName::packageChanged), {}, std::nullopt,
            [sink](const platform::Notification&) { sink(std::any()); });
        return Subscription([center, token] { center->removeObserver(token); });
    };
}

// While installing: the progress indicator, which a displayed package ends (closing the sheet),
// and the download's failure where it failed.
void addInstallingViews(std::vector<View>& page, BodyContext& context, const PlanogramViewSyncData& data,
    const State<bool>& isInstalling, const Binding<bool>& shouldShow,
    const std::shared_ptr<platform::Announcer>& announcer, platform::NotificationCenter* center)
{
    const std::string downloading = localizedString("QVA.DownloadingDemoContent", "Downloading Demo Content");
    page.push_back(ProgressView(Text(downloading))
                       .id(Ids::progressId)
                       .onAppear([announcer] {
                           announcer->announce(
                               localizedString("QVA.AX.Annoucement.DownloadingDemoContent", "Downloading Demo Content"),
                               platform::AnnouncementPriority::high);
                       })
                       .onReceive(std::string(LifecycleNotificationName::packageChanged), packageChangedHook(center),
                           [isInstalling, shouldShow, announcer](const std::any&) {
                               isInstalling.set(false);
                               shouldShow.set(false);
                               announcer->announce(
                                   localizedString("QVA.AX.Annoucement.DemoContentInstalledSuccessfully",
                                       "Demo Content Installed Successfully"),
                                   platform::AnnouncementPriority::high);
                           }));
    // Nothing tries a failed registration or download again, and the indicator would go on
    // turning: the page says so beside it, and Cancel lets staff sync and install again.
    const auto& bootstrap = data.downloadManager();
    if (bootstrap)
        context.dependOn(bootstrap->state);
    if (bootstrap && bootstrap->state.get() == PackageDownloadManager::DownloadState::failed) {
        const std::string failed = localizedString("QVA.DownloadingDemoContentFailed", Ids::downloadFailedText);
        page.push_back(
            Text(failed)
                .foregroundColor(Color::red())
                .multilineTextAlignment(TextAlignment::center)
                .id(Ids::downloadFailedId)
                .onAppear([announcer, failed] { announcer->announce(failed, platform::AnnouncementPriority::high); }));
    }
}

// Install (once a hero product is found, and not while installing) and Cancel.
View actionsRow(const std::shared_ptr<PlanogramViewSyncData>& data, const State<bool>& isInstalling,
    const Binding<bool>& shouldShow, const std::function<void()>& removeDemoContent)
{
    const std::string installTitle = localizedString("QVA.Install.ButtonTitle", "Install");
    View install = Button(installTitle, [] {}).disabled().id(Ids::installButtonId);
    if (data->heroProduct() && !*isInstalling) {
        install = buttonStyle(Button(installTitle,
                                  [data, isInstalling, removeDemoContent] {
                                      const auto store = data->selectedStore;
                                      if (!store || !data->selectedProductSet())
                                          return;
                                      if (removeDemoContent)
                                          removeDemoContent();
                                      else if (const auto& settings = data->settings())
                                          settings->removeDemoContent();
                                      data->registerStore(*store);
                                      isInstalling.set(!*isInstalling);
                                  }),
            std::make_shared<ProminentButtonStyle>())
                      .id(Ids::installButtonId);
    }
    View cancel = Button(
        localizedString("QVA.Cancel.Title", "Cancel"),
        [data, shouldShow] {
            // Back to listening; a registration already started runs on.
            data->syncState = PlanoState::holdPlanoDeviceNearby;
            shouldShow.set(false);
        },
        ButtonRole::cancel)
                      .id(Ids::cancelButtonId);
    return HStack(VerticalAlignment::center, std::nullopt, {Spacer(), cancel, install})
        .padding(EdgeSet::of(Edge::bottom) | EdgeSet::of(Edge::trailing), actionsInset);
}

} // namespace

View PlanogramDetailView::body(BodyContext& context) const
{
    const auto isInstalling = context.state<bool>(false);
    const auto announcer = inputs_.announcerOrShared();
    std::vector<View> page;
    page.push_back(Form(productRows(*data_, inputs_.internalDevice())));
    if (*isInstalling) {
        // Only while the indicator shows does a displayed package close the sheet.
        addInstallingViews(page, context, *data_, isInstalling, shouldShowPlanoSync_, announcer,
            &inputs_.notificationCenterOrDefault());
    }
    page.push_back(Spacer());
    page.push_back(actionsRow(data_, isInstalling, shouldShowPlanoSync_, inputs_.removeDemoContent));
    return VStack(HorizontalAlignment::center, std::nullopt, std::move(page))
        .navigationTitle(localizedString("QVA.ProductDetails.Title", "Product Details"))
        .navigationBarBackButtonHidden(true);
}

} // namespace vitrane::app
