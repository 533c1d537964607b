#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/utilities/UUID.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/ui/graphics/Appearance.h"
#include "platform/ui/graphics/Geometry.h"
#include "viewengine/analytics/Interactable.h"
#include "viewengine/page/PagePresentationState.h"

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;
struct BentoViewConfiguration;

// The state of one tile view: its three tiles by identifier, which one is expanded and which is
// drawn on top, how far the other tiles and the accessories are pushed away while a tile is
// expanded, and the frames the view measured. Expanding and collapsing also carry out what goes
// with them: the overlay's modal page and its page load, the published selection, the configured
// actions and the "expanded" or "collapsed" event. Every change is a plain write of a published
// property; the view animates the result. Main thread only.
class BentoViewModel final : public platform::ObservableObject, private Interactable {
public:
    using UUID = foundation::UUID;
    using LayoutDirection = platform::ui::LayoutDirection;
    using Rect = platform::ui::Rect;
    using Size = platform::ui::Size;

    // The tiles are child 0 of the node's children 2, 3 and 4, in this order; a tile that is
    // missing gets a new random identifier, so there are always three.
    BentoViewModel(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    // For resolving the node's properties through its variations.
    const ViewData& data() const { return *data_; }
    const ContentProvider& contentProvider() const { return *contentProvider_; }
    const std::shared_ptr<ViewData>& node() const { return data_; }
    const std::shared_ptr<ContentProvider>& sharedContentProvider() const { return contentProvider_; }

    // The node's configuration through its variations, worked out again on every call.
    BentoViewConfiguration configuration() const;

    const std::vector<UUID>& tileIdentifiers() const { return tileIdentifiers_; }
    // The identifier at a position; a new random one (each call) past the three.
    UUID tileIdentifier(std::size_t position) const;
    // The tile node of an identifier; a new blank node for one that is not a tile here.
    std::shared_ptr<ViewData> tileNode(const UUID& tile) const;
    // The overlay node of a tile; none for no tile or one that is not a tile here.
    std::shared_ptr<ViewData> overlayNode(const std::optional<UUID>& tile) const;
    // The z-index of a tile; 0 for one that is not a tile here.
    double zIndex(const UUID& tile) const;

    // Brings the tile to the top, selects it, pushes the other tiles and the accessories away,
    // presents its overlay as a modal page (in place of the overlay page of a tile expanded
    // before), publishes the selection, runs the expand actions and reports "expanded".
    void expand(const UUID& tile, LayoutDirection layoutDirection, const std::shared_ptr<CompositeSettings>& settings);
    // Clears the selection and every displacement, dismisses the overlay page of the tile that
    // was expanded, removes the published selection, runs the collapse actions and reports
    // "collapsed" (also when nothing was expanded). The top tile and the overlay flag stay.
    void collapse(LayoutDirection layoutDirection, const std::shared_ptr<CompositeSettings>& settings);

    // How far the tile at a position moves while `selectedTile` is expanded: one tile spacing
    // beyond the container's edge, away from the selected tile (horizontal separation first;
    // horizontal offsets mirrored for right-to-left layout). Zero when tiles do not move, for
    // no selection or one that is not a tile here, and for the selected tile itself.
    Size offset(std::size_t position, const std::optional<UUID>& selectedTile, LayoutDirection layoutDirection,
        Size containerSize) const;

    platform::Published<std::optional<UUID>> selectedTile{this};
    platform::Published<std::optional<UUID>> tileOnTop{this};
    // Handed to the overlay as its presentation binding: expand sets it, the overlay clears it.
    platform::Published<bool> overlayPresentedEnvironmentValue{this, false};
    platform::Published<Size> tile1Offset{this};
    platform::Published<Size> tile2Offset{this};
    platform::Published<Size> tile3Offset{this};
    platform::Published<Size> topAccessoryOffset{this};
    platform::Published<Size> bottomAccessoryOffset{this};
    // Measured by the view, all in window coordinates.
    platform::Published<Rect> containerFrame{this};
    platform::Published<Rect> tile1Frame{this};
    platform::Published<Rect> tile2Frame{this};
    platform::Published<Rect> tile3Frame{this};
    platform::Published<Rect> topAccessoryFrame{this};
    platform::Published<Rect> bottomAccessoryFrame{this};
    platform::Published<double> tile1ZIndex{this, 0};
    platform::Published<double> tile2ZIndex{this, 0};
    platform::Published<double> tile3ZIndex{this, 0};

    // The drawing order of the tile on top.
    static constexpr double topZIndex = 15;

private:
    std::optional<std::size_t> position(const UUID& tile) const;
    platform::Published<Rect>& tileFrame(std::size_t position);
    const platform::Published<Rect>& tileFrame(std::size_t position) const;

    void updateZIndices();
    void updateTileOffsets(const std::optional<UUID>& selection, LayoutDirection layoutDirection);
    void updateAccessoryOffsets();
    void updatePagePresentation(const UUID& tile, CompositeSettings& settings);
    void publishSelectedTile(CompositeSettings& settings) const;
    void trackExpansionEvent() const;

    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
    std::vector<UUID> tileIdentifiers_;
    // The overlay page this model presented and has not dismissed yet.
    std::optional<PagePresentationState::Page> presentedOverlayPage_;
};

} // namespace vitrane::ui
