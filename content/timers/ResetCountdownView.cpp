#include "content/timers/ResetCountdownView.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <limits>
#include <optional>
#include <utility>

#include "content/customdata/VariableCustomDataAccessor.h"
#include "content/timers/Arc.h"
#include "content/timers/TimerManager.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/reactive/Cancellable.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/modifiers/ModifierShortcuts.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::core {

using platform::ui::Angle;
using platform::ui::Color;
using platform::ui::View;

namespace {

constexpr double readyDelay = 0.1;
// The ring leaves open the sector from 12 o'clock to 100° clockwise of it; its gradient runs
// from 3 o'clock to 130° clockwise of it.
const Arc countdownRing{Angle::fromDegrees(0), Angle::fromDegrees(100), false};
constexpr double ringGradientEnd = 130;

void postCountdownNotification(std::string_view name, platform::UserInfo userInfo = {})
{
    platform::NotificationCenter::defaultCenter().post(std::string(name), {}, std::move(userInfo));
}

} // namespace

// What one countdown on screen keeps between evaluations: the tick source, the watch of its
// seconds and the two notifications it listens for. Finishing stops both for good.
class ResetCountdownView::Countdown : public std::enable_shared_from_this<Countdown> {
public:
    Countdown(platform::ui::State<bool> isAnimating, platform::ui::State<std::int64_t> remainingTime)
        : isAnimating_(std::move(isAnimating))
        , remainingTime_(std::move(remainingTime))
    {
    }

    void setCountDownInterval(std::int64_t seconds) { countDownInterval_ = seconds; }

    // On screen: the number follows the manager's seconds (its current value at once), ready
    // follows 0.1 s later on the main queue, and activate and stop are heard until the finish.
    void appear()
    {
        std::weak_ptr<Countdown> weak = weak_from_this();
        durationWatch_ = timerManager_->durationPublisher().sink([weak](const std::int64_t& seconds) {
            if (auto self = weak.lock())
                self->show(seconds);
        });
        if (!finished_) {
            auto& center = platform::NotificationCenter::defaultCenter();
            activation_ = center.observe(std::string(resetCountdownActivateNotification), {}, std::nullopt,
                [weak](const platform::Notification&) {
                    if (auto self = weak.lock())
                        self->startCountdown();
                });
            stopping_ = center.observe(
                std::string(resetCountdownStopNotification), {}, std::nullopt, [weak](const platform::Notification&) {
                    if (auto self = weak.lock())
                        self->finishCountdown();
                });
        }
        platform::DispatchQueue::main().asyncAfter(
            readyDelay, [] { postCountdownNotification(resetCountdownReadyNotification); });
    }

    void disappear()
    {
        isAnimating_.set(false);
        durationWatch_.cancel();
        activation_.cancel();
        stopping_.cancel();
    }

    void startCountdown()
    {
        activation_.cancel();
        isAnimating_.set(true);
        timerManager_->setDuration(countDownInterval_);
        timerManager_->startTimer(1.0);
    }

    void finishCountdown()
    {
        finished_ = true;
        stopping_.cancel();
        activation_.cancel();
        const std::int64_t left = *remainingTime_;
        if (left < 1) {
            postCountdownNotification(resetCountdownCompletedNotification);
        } else {
            postCountdownNotification(
                resetCountdownInterruptedNotification, {{std::string(resetCountdownRemainingTimeKey), left}});
        }
        timerManager_->stopTimer();
    }

private:
    void show(std::int64_t seconds)
    {
        remainingTime_.set(seconds);
        if (seconds < 1)
            finishCountdown();
    }

    platform::ui::State<bool> isAnimating_;
    platform::ui::State<std::int64_t> remainingTime_;
    std::shared_ptr<TimerManager> timerManager_ = std::make_shared<TimerManager>(TimerManager::initialDuration);
    std::int64_t countDownInterval_ = 0;
    bool finished_ = false;
    platform::AnyCancellable durationWatch_;
    platform::AnyCancellable activation_;
    platform::AnyCancellable stopping_;
};

namespace {

// The view's countdown, made on first evaluation without invalidating it.
struct CountdownSlot {
    mutable std::shared_ptr<ResetCountdownView::Countdown> countdown;
};

} // namespace

ResetCountdownView::ResetCountdownView(std::int64_t countDownInterval, std::string locale,
    std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<ui::ContentProvider> contentProvider, bool isAnimating,
    std::int64_t remainingTime, std::shared_ptr<ui::ViewData> defaultValue)
    : countDownInterval_(countDownInterval)
    , locale_(std::move(locale))
    , viewData_(viewData ? std::move(viewData) : std::make_shared<ui::ViewData>())
    , contentProvider_(std::move(contentProvider))
    , initialIsAnimating_(isAnimating)
    , initialRemainingTime_(remainingTime)
    , defaultValue_(defaultValue ? std::move(defaultValue) : std::make_shared<ui::ViewData>())
{
}

View ResetCountdownView::make(std::int64_t countDownInterval, std::string locale,
    std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<ui::ContentProvider> contentProvider)
{
    return platform::ui::makeView<ResetCountdownView>(
        countDownInterval, std::move(locale), std::move(viewData), std::move(contentProvider));
}

ResetCountdownData ResetCountdownView::customData() const
{
    return ui::decodedGeneralData<ResetCountdownData>(*viewData_).value_or(ResetCountdownData{});
}

Color ResetCountdownView::resolvedRingColor() const
{
    const ui::ColorInfo ring = resolvedValue(*this, &ResetCountdownData::ringColor);
    return ring.color(*contentProvider_).value_or(Color::white());
}

std::string ResetCountdownView::formattedRemainingTime(std::int64_t seconds) const
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> formatter(
        icu::NumberFormat::createInstance(icu::Locale::createCanonical(locale_.c_str()), status));
    if (U_FAILURE(status) || !formatter)
        return {};
    formatter->setGroupingUsed(false);
    formatter->setMaximumFractionDigits(0);
    icu::UnicodeString text;
    formatter->format(static_cast<int64_t>(seconds), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string ResetCountdownView::arguments() const
{
    return "countDownInterval: " + std::to_string(countDownInterval_) + ", locale: " + locale_;
}

View ResetCountdownView::body(platform::ui::BodyContext& context) const
{
    const auto slot = context.state<CountdownSlot>();
    const auto isAnimating = context.state<bool>(initialIsAnimating_);
    const auto remainingTime = context.state<std::int64_t>(initialRemainingTime_);
    if (!slot->countdown)
        slot->countdown = std::make_shared<Countdown>(isAnimating, remainingTime);
    const auto countdown = slot->countdown;
    countdown->setCountDownInterval(countDownInterval_);

    View number = platform::ui::Text(formattedRemainingTime(*remainingTime));
    const ui::ColorInfo textColor = resolvedViewDataValue(*this, &ui::ViewData::textColor);
    if (const auto color = textColor.color(*contentProvider_))
        number = number.foregroundColor(*color);
    number = ui::fontModifier(number, viewData_, contentProvider_).accessibilityHidden(true);

    const Color ring = resolvedRingColor();
    platform::ui::AngularGradient gradient{
        platform::ui::Gradient{{{ring.opacity(0), 0}, {ring, 1}}},
        platform::ui::UnitPoint::center(),
        Angle::fromDegrees(0),
        Angle::fromDegrees(ringGradientEnd),
    };
    platform::ui::StrokeStyle stroke;
    stroke.lineWidth = resolvedViewDataValue(*this, &ui::ViewData::strokeWidth);
    std::optional<platform::ui::Animation> spin;
    if (*isAnimating)
        spin = platform::ui::Animation::linear(1).repeatForever(false);
    View ringView = platform::ui::ShapeView(countdownRing.shape())
                        .strokeBorder(gradient, stroke)
                        .rotationEffect(Angle::fromDegrees(*isAnimating ? 360 : 0))
                        .animation(spin);

    return platform::ui::ZStack({number, ringView})
        .frame(platform::ui::FrameBounds{
            .maxWidth = std::numeric_limits<double>::infinity(), .maxHeight = std::numeric_limits<double>::infinity()})
        .onAppear([countdown] { countdown->appear(); })
        .onDisappear([countdown] { countdown->disappear(); });
}

} // namespace vitrane::core
