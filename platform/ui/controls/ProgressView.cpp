#include "platform/ui/controls/ProgressView.h"

#include <cmath>

#include "platform/ui/controls/Tint.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Transaction.h"

namespace platform::ui {

namespace {

constexpr int spokes = 8;

// One more turn, for ever, from where the indicator stands.
void startTurning(const State<double>& turn)
{
    withAnimation(Animation::linear(1).repeatForever(false), [&] { turn.set(*turn + 360); });
}

// A new resting angle set without animation ends the turning; a whole turn on, the indicator
// stands upright as it started.
void stopTurning(const State<double>& turn)
{
    withAnimation(std::nullopt, [&] { turn.set(*turn + 360); });
}

struct ActivityIndicator : Component {
    View label;
    std::optional<Binding<bool>> isAnimating;
    ActivityIndicator(View l, std::optional<Binding<bool>> animating)
        : label(std::move(l))
        , isAnimating(std::move(animating))
    {
    }
    View body(BodyContext& context) const override
    {
        auto turn = context.state<double>(0);
        if (isAnimating && isAnimating->changes()) {
            context.dependOn(isAnimating->changes());
        }
        const bool turning = !isAnimating || isAnimating->get();
        std::vector<View> marks;
        for (int i = 0; i < spokes; ++i) {
            marks.push_back(ShapeView(Shape::capsule())
                                .fill(Color::secondaryLabel())
                                .frame(2.5, 6)
                                .offset(0, -7)
                                .opacity(0.25 + 0.75 * (i + 1) / spokes)
                                .rotationEffect(Angle::fromDegrees(360.0 * i / spokes)));
        }
        // On show it turns while asked to; the animation stops with the view.
        View spinner = ZStack(marks)
                           .frame(20, 20)
                           .rotationEffect(Angle::fromDegrees(*turn))
                           .onAppear([turn, turning] {
                               if (turning) {
                                   startTurning(turn);
                               }
                           })
                           .onChange<bool>(turning,
                               [turn](const bool&, const bool& now) {
                                   if (now) {
                                       startTurning(turn);
                                   } else {
                                       stopTurning(turn);
                                   }
                               })
                           .accessibilityAddTraits("isUpdatesFrequently")
                           .accessibilityRole(AccessibilityRole::progressBar);
        return VStack(HorizontalAlignment::center, 8, {spinner, label});
    }
    std::string name() const override { return "ProgressView"; }
};

struct ProgressBar : Component {
    double fraction;
    View label;
    ProgressBar(double f, View l)
        : fraction(f)
        , label(std::move(l))
    {
    }
    View body(BodyContext& context) const override
    {
        double f = fraction;
        Color accent = tintOf(context);
        View bar = GeometryReader([f, accent](const GeometryProxy& proxy) {
            return ZStack(Alignment::leading(),
                {ShapeView(Shape::capsule()).fill(Color::adaptive(Color::gray(0.86), Color::gray(0.28))),
                    ShapeView(Shape::capsule()).fill(accent).frame(proxy.size.width * f, std::nullopt)});
        });
        return VStack(HorizontalAlignment::leading, 6, {label, bar.frame(std::nullopt, 6)})
            .accessibilityValue(std::to_string(static_cast<int>(std::lround(f * 100))) + "%")
            .accessibilityRole(AccessibilityRole::progressBar);
    }
    std::string name() const override { return "ProgressView"; }
    std::string arguments() const override { return "fraction: " + formatNumber(fraction); }
};

} // namespace

ProgressView::ProgressView(View label)
    : View(makeView<ActivityIndicator>(std::move(label), std::nullopt))
{
}

ProgressView::ProgressView(Binding<bool> isAnimating, View label)
    : View(makeView<ActivityIndicator>(std::move(label), std::move(isAnimating)))
{
}

ProgressView::ProgressView(double value, double total, View label)
    : View(makeView<ProgressBar>(
        total > 0 && std::isfinite(value / total) ? std::clamp(value / total, 0.0, 1.0) : 0.0, std::move(label)))
{
}

} // namespace platform::ui
