#include "content/productcomponents/SelfCheckoutView.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "content/productcomponents/SelfCheckoutManager.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Animation.h"
#include "platform/ui/graphics/Transition.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

using platform::ui::View;
using State = SelfCheckoutModel::State;

namespace {

// What a view identity keeps: its manager, made on the first evaluation.
struct KeptManager {
    std::shared_ptr<SelfCheckoutManager> manager;
};

std::shared_ptr<ui::ViewData> nodeOrBlank(std::shared_ptr<ui::ViewData> node)
{
    return node ? std::move(node) : std::make_shared<ui::ViewData>();
}

} // namespace

SelfCheckoutView::SelfCheckoutView(std::shared_ptr<ui::ViewData> viewData,
    std::shared_ptr<ui::ViewData> availableViewData, std::shared_ptr<ui::ViewData> unavailableViewData,
    std::shared_ptr<ui::ViewData> loadingViewData, std::shared_ptr<PackageContentProvider> contentProvider,
    ManagerFactory makeManager)
    : viewData_(nodeOrBlank(std::move(viewData)))
    , availableViewData_(nodeOrBlank(std::move(availableViewData)))
    , unavailableViewData_(nodeOrBlank(std::move(unavailableViewData)))
    , loadingViewData_(nodeOrBlank(std::move(loadingViewData)))
    , contentProvider_(std::move(contentProvider))
    , makeManager_(std::move(makeManager))
{
}

SelfCheckoutData SelfCheckoutView::settingsOf(const ui::ViewData& node)
{
    return ui::decodedGeneralData<SelfCheckoutData>(node).value_or(SelfCheckoutData());
}

SelfCheckoutData SelfCheckoutView::data() const
{
    return settingsOf(*viewData_);
}

const ui::ContentProvider& SelfCheckoutView::contentProvider() const
{
    return *contentProvider_->contentProvider();
}

View SelfCheckoutView::body(platform::ui::BodyContext& context) const
{
    const auto kept = *context.state<std::shared_ptr<KeptManager>>(std::make_shared<KeptManager>());
    if (!kept->manager && makeManager_)
        kept->manager = makeManager_();
    const auto manager = kept->manager;
    if (!manager || !contentProvider_)
        return platform::ui::EmptyView();
    context.dependOn(*viewData_);
    context.dependOn(*manager);
    context.dependOn(manager->model()->qrCodeURL);

    const auto face = contentProvider_->contentProvider();
    const auto slideFromBottom
        = platform::ui::Transition::move(platform::ui::Edge::bottom).animation(platform::ui::Animation::standard());
    // Each state's child has an identity of its own, so a change of state removes one child and
    // inserts the other.
    const auto child = [&](const std::shared_ptr<ui::ViewData>& node, const char* id) {
        contentProvider_->setQrCodeUrl(manager->model()->qrCodeURL.get());
        return ui::compositeView(node, face).id(platform::ui::ViewId(std::string("selfCheckout.") + id));
    };
    std::vector<View> items;
    switch (manager->state()) {
    case State::available:
        items.push_back(child(availableViewData_, "available").transition(slideFromBottom));
        break;
    case State::unavailable:
        items.push_back(child(unavailableViewData_, "unavailable").transition(slideFromBottom));
        break;
    case State::loading:
        items.push_back(child(loadingViewData_, "loading").transition(platform::ui::Transition::identity()));
        break;
    case State::empty:
        break;
    }
    // The action outlives this view value: it keeps what it needs, and the manager weakly.
    return platform::ui::VStack(platform::ui::HorizontalAlignment::center, 0, std::move(items))
        .onAppear([node = viewData_, provider = contentProvider_, weakManager = std::weak_ptr(manager)] {
            if (const auto manager = weakManager.lock())
                appeared(node, provider, manager);
        });
}

void SelfCheckoutView::appeared(const std::shared_ptr<ui::ViewData>& node,
    const std::shared_ptr<PackageContentProvider>& provider, const std::shared_ptr<SelfCheckoutManager>& manager)
{
    const auto settings = settingsOf(*node);
    double delay = 0;
    if (manager->state() == State::loading)
        delay = ui::resolvedValue(
            settings, [](const SelfCheckoutData& s) { return s.delayBeforeDispalay; }, *provider->contentProvider());
    // The view value may be gone when the answer comes: the completion keeps what it reports with.
    manager->checkAvailability(settings, delay, [node, provider, weakManager = std::weak_ptr(manager)](State state) {
        if (state != State::available && state != State::unavailable)
            return;
        const auto& events = node->userEvents();
        const auto event = std::find_if(events.begin(), events.end(),
            [](const ui::UserEvent& e) { return e.eventTrigger == ui::UserEventTrigger::displayedQRCode; });
        if (event == events.end())
            return;
        const auto manager = weakManager.lock();
        const auto guid = manager ? manager->model()->qrCodeGuid.value_or(std::string()) : std::string();
        struct Reporter final : ui::Interactable { };
        Reporter().trackUserEvent(
            *event, std::map<std::string, std::string>{{"guid", guid}}, *node, *provider->contentProvider());
    });
}

} // namespace vitrane::core
