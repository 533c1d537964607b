#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/complex/CarouselData.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/runtime/Invalidator.h"
#include "viewengine/analytics/Interactable.h"

namespace vitrane::ui {
class CompositeSettings;
class ContentProvider;
class DeviceProperties;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::core {

// The derived values of a carousel for one moment: what its settings and view state give for a
// paging area `width` points wide. Pure; the carousel computes them afresh on every use.
struct CarouselGeometry {
    // Visible items.
    std::int64_t count = 0;
    // Whole items across the width (1 in full screen).
    std::int64_t pagesOnScreen = 1;
    double width = 0;
    bool zoomToFill = true;
    bool landscapeModal = false;
    bool isWide = false;
    bool isFullScreen = false;
    bool peeksOnTheLeft = true;
    double peek = 0.1;
    double spacing = 10;
    std::int64_t index = 0;

    double itemWidth() const;
    double pageStride() const;
    // Whether the settings give a finite item width of 0 or more and a finite, non-zero stride.
    // Without that nothing is drawn, the row rests at 0 and drags keep the page.
    bool isDrawable() const;
    double restingOffset() const;
    bool isDragEnabled() const;
    // The page a drag that ended with horizontal translation `translation` settles on.
    std::int64_t targetPage(double translation) const;
};

// A paged row of bound items with peeking neighbours and page dots. A tap on an item widens the
// items, shows each item's close button and, after the configured time, reaches full screen (with
// the landscape-modal style, a modal of the items turned on their side stands in the carousel's
// place until its "Done"); the button or the escape action collapses it. Every setting is read
// through the settings' variations on each use. Main thread.
class Carousel final : public platform::ui::Component, public ui::Interactable {
public:
    // One item (or its close button) of a template node for an item identifier; none shows nothing.
    using ItemBuilder = std::function<std::optional<platform::ui::View>(
        const std::shared_ptr<ui::ViewData>& viewData, const std::string& identifier)>;

    // The view state; the delayed steps of an expansion or collapse hold it weakly.
    struct ViewState {
        std::int64_t index = 0;
        bool isFullScreen = false;
        bool isWide = false;
        bool showButton = false;
        bool isAnimatingToFullscreen = false;
        double translation = 0;
        bool shouldCoverFullScreen = false;
        // Re-evaluates the carousel after a change.
        platform::ui::Invalidator invalidate;
    };

    // A null `settings` is taken from the view environment; a null `deviceProperties` is the
    // program's shared one.
    Carousel(std::shared_ptr<ui::CompositeSettings> settings, std::int64_t index, bool isFullScreen, bool isWide,
        bool showButton, std::function<void(std::int64_t)> scrolledTo, CarouselData customData,
        std::shared_ptr<ui::ContentProvider> contentProvider, std::shared_ptr<ui::ViewData> viewData,
        std::shared_ptr<ui::ViewData> buttonData, std::shared_ptr<ui::DeviceProperties> deviceProperties,
        ItemBuilder content, ItemBuilder button);

    const ui::ViewData& viewData() const;
    const CarouselData& customData() const;
    const ui::ContentProvider& contentProvider() const;
    const ItemBuilder& content() const;

    // The bound items left after the omit list.
    std::vector<BindingIdentifier> visibleItems() const;
    std::int64_t effectivePagesOnScreen(const ViewState& state) const;
    CarouselGeometry geometry(const ViewState& state, double width) const;
    double itemWidth(const ViewState& state, double width) const { return geometry(state, width).itemWidth(); }
    double pageStride(const ViewState& state, double width) const { return geometry(state, width).pageStride(); }
    double restingOffset(const ViewState& state, double width) const { return geometry(state, width).restingOffset(); }
    bool isDragEnabled(const ViewState& state) const { return geometry(state, 0).isDragEnabled(); }
    std::int64_t targetPage(const ViewState& state, double width, double translation) const
    {
        return geometry(state, width).targetPage(translation);
    }
    // The top and bottom margins for the state and the device's orientation.
    double topMargin(const ViewState& state) const;
    double bottomMargin(const ViewState& state) const;

    void expand(const std::shared_ptr<ViewState>& state, const std::string& item,
        const std::shared_ptr<ui::CompositeSettings>& settings) const;
    void collapse(
        const std::shared_ptr<ViewState>& state, const std::shared_ptr<ui::CompositeSettings>& settings) const;
    // Reports the first "scrolledToPage" event with "Page" = the new index + 1; nothing when the
    // page did not change.
    void trackPageChange(std::int64_t from, std::int64_t to) const;

    // The rotated stack for the landscape-modal style, else a plain row.
    static platform::ui::View itemStack(
        CarouselData::FullScreenStyle style, double spacing, std::function<platform::ui::View()> content);

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "Carousel"; }

private:
    struct Parts;

    platform::ui::View layeredStack(
        const std::shared_ptr<ViewState>& state, const std::shared_ptr<ui::CompositeSettings>& settings) const;
    platform::ui::View pagingArea(
        const std::shared_ptr<ViewState>& state, const std::shared_ptr<ui::CompositeSettings>& settings) const;
    platform::ui::View landscapeModalContent(
        const std::shared_ptr<ViewState>& state, const std::shared_ptr<ui::CompositeSettings>& settings) const;
    template <typename Read> auto resolved(Read&& read) const;

    std::int64_t initialIndex_;
    bool initialIsFullScreen_;
    bool initialIsWide_;
    bool initialShowButton_;
    std::shared_ptr<ui::CompositeSettings> settings_;
    std::shared_ptr<ui::DeviceProperties> deviceProperties_;
    // What the carousel shares with the one its landscape modal makes.
    std::shared_ptr<const Parts> parts_;
};

} // namespace vitrane::core
