#include "app/shell/OverlayView.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/gtk/WindowHost.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Font.h"
#include "platform/ui/layout/SymbolCatalogue.h"

namespace vitrane::app {

namespace pui = platform::ui;

namespace {
// Label text on the dark appearance: white, slightly see-through.
constexpr pui::Color lightLabel{1, 1, 1, 0.85};
} // namespace

std::shared_ptr<OverlayView> OverlayView::make(Mode mode, pui::Rect frame, Localizer localizer)
{
    return std::shared_ptr<OverlayView>(new OverlayView(mode, frame, std::move(localizer)));
}

OverlayView::OverlayView(Mode mode, pui::Rect frame, Localizer localizer)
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

pui::View OverlayView::body()
{
    std::vector<pui::View> layers{pui::View(pui::Color::black())};
    if (mode_ == Mode::quietHours) {
        layers.push_back(pui::Text(quietHoursField())
                .font(pui::Font::system(messageFontSize))
                .foregroundColor(lightLabel)
                .multilineTextAlignment(pui::TextAlignment::center)
                .fixedSize());
    }
    auto cover = pui::ZStack(std::move(layers))
                     .frame(frame_.size.width, frame_.size.height)
                     .contentShape(pui::Shape::rectangle());
    // Only the store's hours end blackout: a tap on its cover does nothing.
    if (mode_ == Mode::blackout)
        return cover;
    // The window closes after the tap's handling has finished with it.
    std::weak_ptr<OverlayView> weak = weak_from_this();
    return cover.onTapGesture([weak] {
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
    options.background = pui::Color::black();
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

void OverlayView::raiseWindow() const
{
    if (auto* shown = window()) {
        shown->raise();
    }
}

void OverlayView::closeWindow()
{
    if (!window_) {
        return;
    }
    auto closing = std::move(window_);
    closing->close();
}

pui::View dockIconOverlay()
{
    // The play sign is a catalogue symbol: without the catalogue it would draw as a placeholder.
    pui::installSymbolCatalogue();
    return pui::ZStack({
        pui::ShapeView(pui::Shape::circle())
            .fill(pui::Color::green())
            .frame(
                pui::FrameBounds{.minWidth = 0, .maxWidth = pui::infinity, .minHeight = 0, .maxHeight = pui::infinity}),
        pui::View(pui::Image::symbol("play.fill").resizable())
            .aspectRatio(std::nullopt, pui::ContentMode::fit)
            .frame(pui::FrameBounds{.minWidth = 16, .idealWidth = 16, .maxWidth = 16})
            .foregroundColor(pui::Color::white())
            .font(pui::Font::system(12))
            .offset(2, 0),
    });
}

} // namespace vitrane::app
