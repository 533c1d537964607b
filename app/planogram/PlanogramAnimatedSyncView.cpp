#include "app/planogram/PlanogramAnimatedSyncView.h"

#include <optional>

#include "app/errors/QVAError.h"
#include "app/planogram/PlanoState.h"
#include "app/planogram/PlanogramViewSyncData.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/List.h"
#include "platform/ui/controls/NavigationStack.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/description/ButtonRole.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Animation.h"
#include "platform/ui/runtime/BodyContext.h"

namespace vitrane::app {

using namespace platform::ui;

namespace {

constexpr double ringLineWidth = 6;
constexpr double ringFrameWidth = 300;
constexpr double ringFrameHeight = 200;
constexpr double tabletWidth = 100;
constexpr double checkmarkSize = 100;
constexpr double defaultPadding = 16;
constexpr double nextLinkHeight = 80;

// The ring in the accent colour pulsing around the tablet: its scale follows `amount` with an ease
// out over a second, back and forth for as long as it shows. It starts pulsing when it comes on
// show and rests again when it goes, so that it pulses each time it comes back.
View pulsingRing(const State<double>& amount)
{
    return ZStack({
                      ShapeView(Shape::circle())
                          .strokeBorder(Color::accentColor(), ringLineWidth)
                          .frame(ringFrameWidth, ringFrameHeight)
                          .id(PlanogramAnimatedSyncView::ringId)
                          .scaleEffect(*amount)
                          .animation(Animation::easeOut(1).repeatForever(true)),
                      Image::symbol("tavisk.landscape")
                          .resizable()
                          .aspectRatio(std::nullopt, ContentMode::fit)
                          .frame(tabletWidth, std::nullopt)
                          .id(PlanogramAnimatedSyncView::tabletId),
                  })
        .onAppear([amount] { amount.set(PlanogramAnimatedSyncView::ringPulsedScale); })
        .onDisappear([amount] { amount.set(PlanogramAnimatedSyncView::ringRestingScale); });
}

} // namespace

PlanogramAnimatedSyncView::PlanogramAnimatedSyncView(
    std::shared_ptr<PlanogramViewSyncData> data, Binding<bool> shouldShowPlanoSync, PlanogramViewInputs inputs)
    : data_(std::move(data))
    , shouldShowPlanoSync_(std::move(shouldShowPlanoSync))
    , inputs_(std::move(inputs))
{
}

std::string PlanogramAnimatedSyncView::digitsOnly(const std::string& text)
{
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    }
    return digits;
}

View PlanogramAnimatedSyncView::body(BodyContext& context) const
{
    const auto animationAmount = context.state<double>(ringRestingScale);
    const auto manualEntryPlanoID = context.state<std::string>(std::string());
    const auto shouldShowErrorAlert = context.state<bool>(false);
    context.dependOn(data_->syncState);

    const auto data = data_;
    const PlanoState state = data->syncState.get();
    const bool done = state == PlanoState::done;
    const bool hasProductSet = data->selectedProductSet().has_value();

    std::vector<View> column;
    View image = done ? View(Image::symbol("checkmark.circle.fill")
                                 .resizable()
                                 .foregroundColor(Color::green())
                                 .frame(checkmarkSize, checkmarkSize)
                                 .id(checkmarkId))
                      : pulsingRing(animationAmount);
    column.push_back(image.padding(EdgeSet::vertical(), defaultPadding).padding(EdgeSet::of(Edge::bottom), 16));
    column.push_back(Text(localizedTitle(state)).font(Font::title().withWeight(FontWeight::medium)).id(titleId));

    if (done && hasProductSet) {
        column.push_back(
            NavigationLink(HStack({Text("Next"), Image::symbol("arrow.forward.circle.fill")}), PlanogramDetailsPage{})
                .padding(defaultPadding)
                .frame(std::nullopt, nextLinkHeight)
                .id(nextLinkId));
    }

    if (inputs_.internalDevice() && (!done || !hasProductSet)) {
        // The field holds digits only: whatever else is typed or pasted is dropped on the way in.
        const Binding<std::string> digits([manualEntryPlanoID] { return *manualEntryPlanoID; },
            [manualEntryPlanoID](std::string text) { manualEntryPlanoID.set(digitsOnly(text)); });
        const std::string entered = *manualEntryPlanoID;
        View field = HStack({Text(localizedString("QVA.Planogram.PlanogramID", "Plano ID")),
            TextField(localizedString("QVA.Planogram.Placeholder.Optional", "Optional"), digits).id(manualFieldId)});
        View confirm = Button(localizedString("QVA.Confirm.Title", "Confirm"),
            [data, manualEntryPlanoID] {
                // The same request as a beam: only the latest request's answer counts.
                if (!manualEntryPlanoID->empty())
                    data->requestPlanogramDetails(*manualEntryPlanoID);
            })
                           .disabled(entered.empty())
                           .id(confirmButtonId);
        column.push_back(Form({
            ListRow{"manualField", field, std::nullopt},
            ListRow{"confirm", HStack({Spacer(), confirm, Spacer()}), std::nullopt},
        }));
    }

    View screen
        = VStack(HorizontalAlignment::center, std::nullopt, column).padding(EdgeSet::of(Edge::top), defaultPadding);

    return screen
        .onChange<std::string>(*manualEntryPlanoID,
            [data](const std::string&, const std::string& now) {
                if (!now.empty()) {
                    data->planogramID = now;
                    data->isManualEntry = true;
                } else {
                    // The model keeps the identifier it has.
                    data->isManualEntry = false;
                }
            })
        .onChange<std::optional<PlanoSyncError>>(data->planoError(),
            [shouldShowErrorAlert](const std::optional<PlanoSyncError>&, const std::optional<PlanoSyncError>& now) {
                // Every failure presents the alert; one already showing stays.
                if (now == PlanoSyncError::retry)
                    shouldShowErrorAlert.set(true);
            })
        .alert(Text(errorDescription(PlanoSyncError::retry)).id(alertTitleId), shouldShowErrorAlert.binding(),
            {AlertButton{Text(localizedString("QVA.Retry.Title", "Retry")).id(retryButtonId), ButtonRole::cancel,
                [data] { data->setPlanogramErrorMessage(std::nullopt); }}},
            Text(recoverySuggestion(PlanoSyncError::retry)).id(alertMessageId));
}

} // namespace vitrane::app
