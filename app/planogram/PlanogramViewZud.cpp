#include "app/planogram/PlanogramViewZud.h"

#include <limits>

#include "app/planogram/PlanogramAnimatedSyncView.h"
#include "app/planogram/PlanogramDetailView.h"
#include "app/planogram/PlanogramViewSyncData.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/NavigationStack.h"
#include "platform/ui/description/ButtonRole.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"

namespace vitrane::app {

using namespace platform::ui;

namespace {

// The sync model of one presentation, made on the first evaluation.
struct ModelSlot {
    std::shared_ptr<PlanogramViewSyncData> model;
};

constexpr double closeButtonSize = 28;

} // namespace

PlanogramViewZud::PlanogramViewZud(
    vitrane::core::Store selectedStore, Binding<bool> shouldShowPlanoSync, PlanogramViewInputs inputs)
    : selectedStore_(std::move(selectedStore))
    , shouldShowPlanoSync_(std::move(shouldShowPlanoSync))
    , inputs_(std::move(inputs))
{
}

View PlanogramViewZud::body(BodyContext& context) const
{
    const auto slot = context.state<std::shared_ptr<ModelSlot>>(std::make_shared<ModelSlot>());
    if (!(*slot)->model)
        (*slot)->model = inputs_.makeSyncModel();
    const std::shared_ptr<PlanogramViewSyncData> data = (*slot)->model;
    auto path = context.state<std::vector<PlanogramDetailsPage>>({});
    context.dependOn(data->syncState);

    const auto shouldShow = shouldShowPlanoSync_;
    const auto inputs = inputs_;
    View stack = NavigationStack(path.binding(), makeView<PlanogramAnimatedSyncView>(data, shouldShow, inputs),
        [data, shouldShow, inputs](
            const PlanogramDetailsPage&) { return makeView<PlanogramDetailView>(data, shouldShow, inputs); });

    // The close button sits in the overlay in every state (empty once done) so that the stack keeps
    // its place, and with it its pages.
    View close = EmptyView();
    if (data->syncState.get() != PlanoState::done) {
        close = buttonStyle(Button(
                                Image::symbol("xmark.circle.fill")
                                    .resizable()
                                    .aspectRatio(std::nullopt, ContentMode::fit)
                                    .foregroundColor(Color::secondary())
                                    .frame(closeButtonSize, closeButtonSize),
                                [shouldShow] { shouldShow.set(false); }, ButtonRole::cancel),
            ButtonStyle::plain())
                    .id(closeButtonId)
                    .padding(EdgeSet::of(Edge::top) | EdgeSet::of(Edge::leading), 12);
    }

    const double unbounded = std::numeric_limits<double>::infinity();
    return stack.onAppear([data, store = selectedStore_] { data->selectedStore = store; })
        .frame(FrameBounds{.maxWidth = unbounded, .maxHeight = unbounded})
        .overlay(close, Alignment::topLeading());
}

} // namespace vitrane::app
