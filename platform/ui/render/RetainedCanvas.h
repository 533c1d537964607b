#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/render/Bitmap.h"
#include "platform/ui/render/DisplayList.h"

namespace platform::ui {

// A window's drawing kept from frame to frame, in square tiles of device pixels. Given the next
// display list it paints again only what changed since the last one: the places of the commands
// that changed, moved, came or went. A scroll view whose offset alone changed has its pixels moved
// and only the strip it uncovers painted. A tile that changes gets other pixels (a tile's bitmap
// is never painted on once handed out), so what was handed out stays as it was.
class RetainedCanvas {
public:
    static constexpr int tileSize = 256;

    RetainedCanvas();
    ~RetainedCanvas();
    RetainedCanvas(const RetainedCanvas&) = delete;
    RetainedCanvas& operator=(const RetainedCanvas&) = delete;

    struct Tile {
        // Where the tile lies, in device pixels; its bitmap is width x height (tileSize square but
        // at the canvas's right and bottom edges, where it ends with the canvas).
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        Bitmap bitmap;
        // Another number each time the tile's pixels change, never one a tile had before.
        std::uint64_t version = 0;
    };

    // Brings the tiles to `list`, drawn at `scale` over `background` on a canvas of this many
    // device pixels (a new size, scale or background paints everything). Returns the number of
    // device pixels painted (0 when nothing changed).
    std::uint64_t update(const DisplayList& list, int width, int height, double scale, std::optional<Color> background);
    // Forgets the drawing: the next update paints everything.
    void reset();

    const std::vector<Tile>& tiles() const { return tiles_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Every tile in one bitmap (for tests and screenshots).
    Bitmap composed() const;

private:
    struct Impl;
    // A bitmap of this size for a tile: a spare one nothing else holds, else a new one.
    Bitmap takeBuffer(int width, int height);
    // A new size, scale or background: the tiles laid out again, without pixels.
    void startOver(int width, int height, double scale, std::optional<Color> background);
    // The tile at `index` takes other pixels, once in an update (`fresh`), a copy of its own
    // when it keeps some.
    void renewTile(std::size_t index, bool keep, std::vector<bool>& fresh);

    std::unique_ptr<Impl> impl_;
    std::vector<Tile> tiles_;
    int width_ = 0;
    int height_ = 0;
    double scale_ = 0;
    std::optional<Color> background_;
    DisplayList last_;
    bool painted_ = false;
    // Tile bitmaps no tile uses any more: free to be painted once nothing else holds them.
    std::vector<Bitmap> spare_;
    Bitmap scratch_;
    std::uint64_t versions_ = 0;
};

} // namespace platform::ui
