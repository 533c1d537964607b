#include "app/shell/OverlayView.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/gtk/WindowHost.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Font.h"

namespace vitrane::app {

namespace ui = platform::ui;

namespace {
// Label text on the dark appearance: white, slightly see-through.
constexpr ui::Color lightLabel{1, 1, 1, 0.85};
} // namespace

std::shared_ptr<OverlayView> OverlayView::make(Mode mode, ui::Rect frame, Localizer localizer)
{
    return std::shared_ptr<OverlayView>(new OverlayView(mode, frame, std::move(localizer)));
}

OverlayView::OverlayView(Mode mode, ui::Rect frame, Localizer localizer)
    : mode_(mode)
    , frame_(frame)
    , localizer_(std::move(localizer))
{
}

OverlayView::~OverlayView() = default;

const std::string& OverlayView::quietHoursField()
{
    if (!quietHoursField_) {
        quietHoursField_ = localizer_ ? localizer_(quietHoursMessageKey, quietHoursMessageDefault)
                                      : std::string(quietHoursMessageDefault);
    }
    return *quietHoursField_;
}

ui::View OverlayView::body()
{
    std::vector<ui::View> layers{ui::View(ui::Color::black())};
    if (mode_ == Mode::quietHours) {
        layers.push_back(ui::Text(quietHoursField())
                .font(ui::Font::system(messageFontSize))
                .foregroundColor(lightLabel)
                .multilineTextAlignment(ui::TextAlignment::center)
                .fixedSize());
    }
    // The window closes after the tap's handling has finished with it.
    std::weak_ptr<OverlayView> weak = weak_from_this();
    return ui::ZStack(std::move(layers))
        .frame(frame_.size.width, frame_.size.height)
        .contentShape(ui::Shape::rectangle())
        .onTapGesture([weak] {
            platform::DispatchQueue::main().async([weak] {
                if (auto self = weak.lock()) {
                    self->closeWindow();
                }
            });
        });
}

bool OverlayView::showInWindow()
{
    closeWindow();
    platform::gtk::WindowOptions options;
    options.title = "Overlay";
    options.keepAbove = true;
    options.refuseClose = true;
    options.background = ui::Color::black();
    window_ = platform::gtk::WindowHost::create(body(), options);
    if (!window_) {
        return false;
    }
    window_->present();
    window_->raise();
    return true;
}

platform::gtk::WindowHost* OverlayView::window() const
{
    return window_ && window_->isOpen() ? window_.get() : nullptr;
}

void OverlayView::closeWindow()
{
    if (!window_) {
        return;
    }
    auto closing = std::move(window_);
    closing->close();
}

ui::View dockIconOverlay()
{
    return ui::ZStack({
        ui::ShapeView(ui::Shape::circle())
            .fill(ui::Color::green())
            .frame(ui::FrameBounds{.minWidth = 0, .maxWidth = ui::infinity, .minHeight = 0, .maxHeight = ui::infinity}),
        ui::View(ui::Image::symbol("play.fill").resizable())
            .aspectRatio(std::nullopt, ui::ContentMode::fit)
            .frame(ui::FrameBounds{.minWidth = 16, .idealWidth = 16, .maxWidth = 16})
            .foregroundColor(ui::Color::white())
            .font(ui::Font::system(12))
            .offset(2, 0),
    });
}

} // namespace vitrane::app
