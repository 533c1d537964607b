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

Size LayoutEngine::grid(Element& e, const ProposedSize& p, const Rect* placeIn)
{
    const auto& g = e.node->as<GridPayload>();
    bool vertical = g.axis == Axis::vertical; // columns across the width, rows grow downwards
    double lineSpacing = g.spacing.value_or(defaultSpacing);
    std::optional<double> available = across(p, vertical);

    // Resolve the tracks (columns of a vertical grid, rows of a horizontal one).
    struct Track {
        double size;
        double spacingAfter;
        std::optional<Alignment> alignment;
    };
    std::vector<Track> tracks;
    double fixedTotal = 0, spacingTotal = 0;
    std::size_t flexibleCount = 0;
    for (std::size_t i = 0; i < g.items.size(); ++i) {
        const auto& item = g.items[i];
        if (item.kind == GridItem::Kind::fixed) {
            fixedTotal += item.minimum;
        } else {
            ++flexibleCount;
        }
        if (i + 1 < g.items.size()) {
            spacingTotal += item.spacing.value_or(defaultSpacing);
        }
    }
    double remaining = available && std::isfinite(*available) ? *available - fixedTotal - spacingTotal : -1;
    // Flexible items share what is left equally within their bounds; the excess of a clamped item goes to the others.
    std::vector<double> shares(g.items.size(), 0);
    if (flexibleCount > 0) {
        std::vector<bool> settled(g.items.size(), false);
        double left = remaining;
        std::size_t open = flexibleCount;
        for (int pass = 0; pass < 3 && open > 0; ++pass) {
            double share = left >= 0 ? left / static_cast<double>(open) : -1;
            bool changed = false;
            for (std::size_t i = 0; i < g.items.size(); ++i) {
                const auto& item = g.items[i];
                if (item.kind == GridItem::Kind::fixed || settled[i]) {
                    continue;
                }
                double v = share < 0 ? item.minimum : share;
                double clamped = item.kind == GridItem::Kind::adaptive
                    ? std::max(v, item.minimum)
                    : std::clamp(v, item.minimum, std::max(item.minimum, item.maximum));
                shares[i] = clamped;
                if (clamped != v && share >= 0) {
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
    }
    for (std::size_t i = 0; i < g.items.size(); ++i) {
        const auto& item = g.items[i];
        double after = i + 1 < g.items.size() ? item.spacing.value_or(defaultSpacing) : 0;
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
            double cap = std::max<double>(1.0, static_cast<double>(e.lazy()->items.size()));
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
    double acrossTotal = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        acrossTotal += tracks[i].size + (i + 1 < tracks.size() ? tracks[i].spacingAfter : 0);
    }

    // Lines: a section header or footer takes a whole line, cells fill the tracks in order.
    LazyState& state = *e.lazy();
    const auto& items = state.items;
    measureAcross(state, acrossTotal);
    std::vector<LazyLine> lines;
    std::vector<std::size_t> column(items.size(), 0);
    for (std::size_t i = 0; i < items.size();) {
        if (items[i].role != LazyItem::Role::plain) {
            lines.push_back({i, 1});
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < items.size() && end - i < tracks.size() && items[end].role == LazyItem::Role::plain) {
            column[end] = end - i;
            ++end;
        }
        lines.push_back({i, end - i});
        i = end;
    }
    auto proposalFor = [&](std::size_t i) {
        return items[i].role == LazyItem::Role::plain ? make(std::nullopt, tracks[column[i]].size, vertical)
                                                      : make(std::nullopt, acrossTotal, vertical);
    };
    LazyPass pass = lazyLines(e, lines, lineSpacing, vertical, placeIn,
        [&](std::size_t i) { return along(sizeThatFits(reconciler_.buildLazyItem(e, i), proposalFor(i)), vertical); });
    if (placeIn) {
        finishLazyPlacement(e, pass, along(placeIn->size, vertical), vertical);
        std::vector<double> trackStarts(tracks.size(), 0);
        for (std::size_t t = 1; t < tracks.size(); ++t) {
            trackStarts[t] = trackStarts[t - 1] + tracks[t - 1].size + tracks[t - 1].spacingAfter;
        }
        bool rtl = isRightToLeft(e);
        for (std::size_t k = 0; k < e.children.size(); ++k) {
            Element& child = *e.children[k];
            std::size_t i = state.built[k];
            std::size_t line = pass.lineOf[i];
            double position = pass.starts[line], lineSize = pass.lengths[line];
            ProposedSize cp = proposalFor(i);
            if (items[i].role != LazyItem::Role::plain) {
                Point origin = vertical ? Point{placeIn->minX(), placeIn->minY() + position}
                                        : Point{placeIn->minX() + position, placeIn->minY()};
                place(child, origin, cp);
                continue;
            }
            const Track& t = tracks[column[i]];
            double trackStart = trackStarts[column[i]];
            Alignment a = t.alignment.value_or(g.alignment);
            Rect cell = vertical ? Rect{placeIn->minX() + (rtl ? acrossTotal - trackStart - t.size : trackStart),
                            placeIn->minY() + position, t.size, lineSize}
                                 : Rect{placeIn->minX() + position, placeIn->minY() + trackStart, lineSize, t.size};
            if (vertical) {
                a.vertical = VerticalAlignment::center;
            } else {
                a.horizontal = HorizontalAlignment::center;
            }
            place(child, aligned(cell, sizeThatFits(child, cp), a, rtl), cp);
        }
    }
    return makeSize(pass.total, acrossTotal, vertical);
}

} // namespace platform::ui
