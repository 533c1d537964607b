// Grids: the tracks across the axis (fixed, flexible, as many adaptive ones as fit), cells filling
// them line by line as lazy lines, section headers and footers a line of their own.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/layout/LayoutEngineImpl.h"
#include "platform/ui/runtime/Reconciler.h"

namespace platform::ui {

namespace {

// A track across a grid's axis: a column of a vertical grid, a row of a horizontal one.
struct GridTrack {
    double size;
    double spacingAfter;
    std::optional<Alignment> alignment;
};

// Flexible items share what is left equally within their bounds; the excess of a clamped item goes
// to the others. `remaining` is negative when nothing bounds the length across.
std::vector<double> flexibleTrackShares(const std::vector<GridItem>& items, double remaining, std::size_t flexibleCount)
{
    std::vector<double> shares(items.size(), 0);
    if (flexibleCount == 0) {
        return shares;
    }
    std::vector<bool> settled(items.size(), false);
    double left = remaining;
    std::size_t open = flexibleCount;
    for (int pass = 0; pass < 3 && open > 0; ++pass) {
        double share = left >= 0 ? left / static_cast<double>(open) : -1;
        bool changed = false;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto& item = items[i];
            if (item.kind == GridItem::Kind::fixed || settled[i]) {
                continue;
            }
            double offered = share < 0 ? item.minimum : share;
            double clamped = item.kind == GridItem::Kind::adaptive
                ? std::max(offered, item.minimum)
                : std::clamp(offered, item.minimum, std::max(item.minimum, item.maximum));
            shares[i] = clamped;
            if (clamped != offered && share >= 0) {
                settled[i] = true;
                left -= clamped;
                --open;
                changed = true;
            }
        }
        if (!changed) {
            break;
        }
    }
    return shares;
}

// Resolves the tracks (columns of a vertical grid, rows of a horizontal one) in the length
// `available` across the axis, for a grid of `entryCount` entries.
std::vector<GridTrack> resolveGridTracks(
    const GridPayload& grid, std::optional<double> available, std::size_t entryCount)
{
    std::vector<GridTrack> tracks;
    double fixedTotal = 0, spacingTotal = 0;
    std::size_t flexibleCount = 0;
    for (std::size_t i = 0; i < grid.items.size(); ++i) {
        const auto& item = grid.items[i];
        if (item.kind == GridItem::Kind::fixed) {
            fixedTotal += item.minimum;
        } else {
            ++flexibleCount;
        }
        if (i + 1 < grid.items.size()) {
            spacingTotal += item.spacing.value_or(defaultSpacing);
        }
    }
    double remaining = available && std::isfinite(*available) ? *available - fixedTotal - spacingTotal : -1;
    std::vector<double> shares = flexibleTrackShares(grid.items, remaining, flexibleCount);
    for (std::size_t i = 0; i < grid.items.size(); ++i) {
        const auto& item = grid.items[i];
        double after = i + 1 < grid.items.size() ? item.spacing.value_or(defaultSpacing) : 0;
        if (item.kind == GridItem::Kind::fixed) {
            tracks.push_back({item.minimum, after, item.alignment});
        } else if (item.kind == GridItem::Kind::flexible) {
            tracks.push_back({shares[i], after, item.alignment});
        } else {
            // As many tracks of at least the minimum as fit in the share.
            // Content data may ask for absurd columns: at least 1 point wide, no
            // negative spacing, and never more columns than there are children.
            double inner = std::max(0.0, finiteOr(item.spacing.value_or(defaultSpacing), 0.0));
            double share = shares[i];
            double minimum = std::max(1.0, finiteOr(item.minimum, 1.0));
            double fitting = std::floor((share + inner) / (minimum + inner));
            double cap = std::max<double>(1.0, static_cast<double>(entryCount));
            int count = static_cast<int>(std::clamp(std::isnan(fitting) ? 1.0 : fitting, 1.0, std::min(cap, 1000.0)));
            double size = std::min(item.maximum, (share - inner * (count - 1)) / count);
            for (int k = 0; k < count; ++k) {
                tracks.push_back({size, k + 1 < count ? inner : after, item.alignment});
            }
        }
    }
    if (tracks.empty()) {
        tracks.push_back({available && std::isfinite(*available) ? *available : 10, 0, std::nullopt});
    }
    return tracks;
}

// Lines: a section header or footer takes a whole line, cells fill the tracks in order. Writes
// down each cell's track in `column`.
std::vector<LayoutEngine::LazyLine> gridLines(
    const std::vector<LazyItem>& items, std::size_t trackCount, std::vector<std::size_t>& column)
{
    std::vector<LayoutEngine::LazyLine> lines;
    for (std::size_t i = 0; i < items.size();) {
        if (items[i].role != LazyItem::Role::plain) {
            lines.push_back({i, 1});
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < items.size() && end - i < trackCount && items[end].role == LazyItem::Role::plain) {
            column[end] = end - i;
            ++end;
        }
        lines.push_back({i, end - i});
        i = end;
    }
    return lines;
}

// The cells of a grid, each entry in its track: what each is offered, and where the built ones go.
struct GridCells {
    const GridPayload& grid;
    const std::vector<LazyItem>& items;
    const std::vector<GridTrack>& tracks;
    std::vector<std::size_t> column; // the track of each entry
    double acrossTotal;
    bool vertical;

    // A header or footer is offered the whole length across, a cell its track's.
    ProposedSize proposalFor(std::size_t entry) const
    {
        return items[entry].role == LazyItem::Role::plain ? make(std::nullopt, tracks[column[entry]].size, vertical)
                                                          : make(std::nullopt, acrossTotal, vertical);
    }

    // The built entries placed into `placeIn`: a header or footer at the start of its line, a
    // cell aligned in its track (centred along the axis).
    void place(LayoutEngine& engine, Element& container, const LayoutEngine::LazyPass& pass, const Rect& placeIn) const
    {
        const LazyState& state = *container.lazy();
        std::vector<double> trackStarts(tracks.size(), 0);
        for (std::size_t track = 1; track < tracks.size(); ++track) {
            trackStarts[track] = trackStarts[track - 1] + tracks[track - 1].size + tracks[track - 1].spacingAfter;
        }
        bool rtl = isRightToLeft(container);
        for (std::size_t k = 0; k < container.children.size(); ++k) {
            Element& child = *container.children[k];
            std::size_t entry = state.built[k];
            std::size_t line = pass.lineOf[entry];
            double position = pass.starts[line], lineSize = pass.lengths[line];
            ProposedSize childProposal = proposalFor(entry);
            if (items[entry].role != LazyItem::Role::plain) {
                Point origin = vertical ? Point{placeIn.minX(), placeIn.minY() + position}
                                        : Point{placeIn.minX() + position, placeIn.minY()};
                engine.place(child, origin, childProposal);
                continue;
            }
            const GridTrack& track = tracks[column[entry]];
            double trackStart = trackStarts[column[entry]];
            Alignment alignment = track.alignment.value_or(grid.alignment);
            Rect cell = vertical ? Rect{placeIn.minX() + (rtl ? acrossTotal - trackStart - track.size : trackStart),
                            placeIn.minY() + position, track.size, lineSize}
                                 : Rect{placeIn.minX() + position, placeIn.minY() + trackStart, lineSize, track.size};
            if (vertical) {
                alignment.vertical = VerticalAlignment::center;
            } else {
                alignment.horizontal = HorizontalAlignment::center;
            }
            engine.place(child, aligned(cell, engine.sizeThatFits(child, childProposal), alignment, rtl), childProposal);
        }
    }
};

} // namespace

Size LayoutEngine::grid(Element& element, const ProposedSize& proposal, const Rect* placeIn)
{
    const auto& payload = element.node->as<GridPayload>();
    bool vertical = payload.axis == Axis::vertical; // columns across the width, rows grow downwards
    double lineSpacing = payload.spacing.value_or(defaultSpacing);
    std::optional<double> available = across(proposal, vertical);
    std::vector<GridTrack> tracks = resolveGridTracks(payload, available, element.lazy()->items.size());
    double acrossTotal = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        acrossTotal += tracks[i].size + (i + 1 < tracks.size() ? tracks[i].spacingAfter : 0);
    }

    LazyState& state = *element.lazy();
    measureAcross(state, acrossTotal);
    GridCells cells{payload, state.items, tracks, std::vector<std::size_t>(state.items.size(), 0), acrossTotal, vertical};
    std::vector<LazyLine> lines = gridLines(state.items, tracks.size(), cells.column);
    LazyPass pass = lazyLines(element, lines, lineSpacing, vertical, placeIn, [&](std::size_t i) {
        return along(sizeThatFits(reconciler_.buildLazyItem(element, i), cells.proposalFor(i)), vertical);
    });
    if (placeIn) {
        finishLazyPlacement(element, pass, along(placeIn->size, vertical), vertical);
        cells.place(*this, element, pass, *placeIn);
    }
    return makeSize(pass.total, acrossTotal, vertical);
}

} // namespace platform::ui
