#include "app/shell/DocumentView.h"
#include "app/shell/ViewSelectionModifier.h"

#include <string>
#include <utility>

#include <unicode/uloc.h>

#include "app/document/Document.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/shell/DocumentViewDisplayModel.h"
#include "app/shell/LocalContentPreviewContentProvider.h"
#include "content/package/Package.h"
#include "content/package/PackageSettings.h"
#include "content/pages/Page.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/containers/ViewContextAdapter.h"
#include "viewengine/modifiers/PublisherReceiver.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"

namespace vitrane::app {

using platform::ui::View;

namespace {

platform::ui::LayoutDirection layoutDirection(const std::string& locale)
{
    return uloc_isRightToLeft(locale.c_str()) ? platform::ui::LayoutDirection::rightToLeft
                                              : platform::ui::LayoutDirection::leftToRight;
}

// "Interstitial Page Load" only when the builder selected the package's interstitial page.
std::string pageLoadName(const Document& document)
{
    const auto& package = *document.package();
    const auto interstitial = package.page(package.settings()->interstitialPage());
    const bool isInterstitial = interstitial && document.selectedPage() == interstitial->identifier();
    return std::string(isInterstitial ? DocumentViewNames::interstitialPageLoad : DocumentViewNames::landingPageLoad);
}

void trackPageLoad(const DocumentViewDisplayModel& model)
{
    const auto root = model.pageViewData.get();
    if (!root)
        return;
    ui::UserEvent event;
    event.eventType = std::string(DocumentViewNames::pageLoadEventType);
    event.setEventName(pageLoadName(*model.document()));
    ui::AnalyticsStub::track(event, *root, *model.packageContentProvider()->contentProvider());
}

struct DocumentViewComponent : platform::ui::Component {
    std::shared_ptr<DocumentViewDisplayModel> displayModel;
    std::shared_ptr<ui::CompositeSettings> settings;

    DocumentViewComponent(std::shared_ptr<DocumentViewDisplayModel> model, std::shared_ptr<ui::CompositeSettings> store)
        : displayModel(std::move(model))
        , settings(std::move(store))
    {
    }

    std::string name() const override { return "DocumentView"; }

    View body(platform::ui::BodyContext& context) const override
    {
        const auto viewNamespace = context.state<foundation::UUID>(foundation::UUID::random());
        // Bumped by each re-render trigger: the page is evaluated afresh, so every bound value is
        // read again.
        const auto generation = context.state<std::int64_t>(0);
        const auto willExport = context.state<bool>(false);
        context.dependOn(displayModel->pageViewData);

        const auto& model = *displayModel;
        const auto& package = model.document()->package();
        const auto lifecycle = model.lifecycle();
        std::shared_ptr<core::PackageContentProvider> provider = model.packageContentProvider();
        if (lifecycle && lifecycle->mode().isBuilderPreviewMode())
            provider = LocalContentPreviewContentProvider::make(
                package, std::nullopt, std::nullopt, lifecycle->networkManager());

        settings->setNamespace(*viewNamespace);
        const auto root = model.pageViewData.get();
        View content = root ? ui::compositeView(root, provider->contentProvider()) : View(platform::ui::EmptyView());
        // The selected node's highlight, rebuilt with the content at every refresh.
        content = viewSelectionModifier(content, displayModel);
        content = content.environment<ui::CompositeSettingsKey>(settings)
                      .environment<platform::ui::LayoutDirectionKey>(layoutDirection(package->currentLocale()))
                      .environment<platform::ui::LocaleKey>(package->currentLocale())
                      .environment<ui::ViewContextAdapterKey>(ui::ViewContextAdapter::defaultAdapter())
                      .id(*generation);

        auto& center = platform::NotificationCenter::defaultCenter();
        const auto rerender = [store = settings, generation](const platform::Notification&) {
            store->sendObjectWillChange();
            generation.set(*generation + 1);
        };
        for (const auto name : {core::Package::contentRefreshedNotification, DocumentViewNames::imageDataChanged,
                 DocumentViewNames::videoDataChanged, DocumentViewNames::refreshForLocale})
            content = ui::receiving(content, std::string(name), center.publisher(std::string(name)),
                std::function<void(const platform::Notification&)>(rerender));

        const std::weak_ptr<DocumentViewDisplayModel> weakModel = displayModel;
        content = content.onAppear([weakModel] {
            // Reported from the main queue once the page is on screen.
            platform::DispatchQueue::main().async([weakModel] {
                if (const auto shown = weakModel.lock())
                    trackPageLoad(*shown);
            });
        });

        const std::weak_ptr<ui::CompositeSettings> weakSettings = settings;
        content = ui::receiving(content, "isExporting", settings->isExporting.publisher(),
            std::function<void(const bool&)>([willExport, weakSettings](const bool& exporting) {
                willExport.set(exporting);
                if (!exporting)
                    return;
                willExport.set(false);
                platform::DispatchQueue::main().asyncAfter(
                    DocumentViewNames::exportAcknowledgementDelay, [weakSettings] {
                        const auto store = weakSettings.lock();
                        // The request is the object of the notification that began the export.
                        platform::AnyObject object;
                        if (const auto* request
                            = store ? std::any_cast<platform::AnyObject>(&store->screenCaptureRequest()) : nullptr)
                            object = *request;
                        platform::NotificationCenter::defaultCenter().post(
                            ui::CompositeSettings::exportChangesCompleteNotification(), std::move(object));
                    });
            }));

        return platform::ui::ZStack(platform::ui::Alignment::center(), std::vector<View>{content});
    }
};

} // namespace

View documentView(
    std::shared_ptr<DocumentViewDisplayModel> displayModel, std::shared_ptr<ui::CompositeSettings> settings)
{
    return platform::ui::makeView<DocumentViewComponent>(std::move(displayModel), std::move(settings));
}

DocumentViewController::DocumentViewController(
    std::shared_ptr<DocumentViewDisplayModel> displayModel, std::shared_ptr<ui::CompositeSettings> settings)
    : displayModel_(displayModel)
    , documentView_(app::documentView(std::move(displayModel), std::move(settings)))
{
}

} // namespace vitrane::app
