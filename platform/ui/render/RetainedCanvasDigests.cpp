#include "platform/ui/render/RetainedCanvasImpl.h"

#include <pango/pango.h>

#include <type_traits>
#include <variant>

#include "platform/ui/layout/TextLayout.h"

namespace platform::ui {

std::uint64_t TextDigests::compute(const TextLayout& text)
{
    Digest d;
    d.number(text.size().width);
    d.number(text.size().height);
    d.number(text.offsetX());
    PangoLayout* layout = text.pangoLayout();
    if (!layout) {
        return d.value();
    }
    for (const char* c = pango_layout_get_text(layout); c && *c; ++c) {
        d.word(static_cast<unsigned char>(*c));
    }
    if (const PangoFontDescription* font = pango_layout_get_font_description(layout)) {
        d.word(pango_font_description_hash(font));
    }
    if (PangoAttrList* attributes = pango_layout_get_attributes(layout)) {
        gchar* described = pango_attr_list_to_string(attributes);
        for (const char* c = described; c && *c; ++c) {
            d.word(static_cast<unsigned char>(*c));
        }
        g_free(described);
    }
    d.word(static_cast<std::uint64_t>(pango_layout_get_width(layout)) + 0x100000000ULL);
    d.word(static_cast<std::uint64_t>(pango_layout_get_height(layout)) + 0x100000000ULL);
    d.word(static_cast<std::uint64_t>(pango_layout_get_wrap(layout)) * 64
        + static_cast<std::uint64_t>(pango_layout_get_ellipsize(layout)) * 8
        + static_cast<std::uint64_t>(pango_layout_get_alignment(layout)) * 2
        + (pango_layout_get_justify(layout) ? 1 : 0));
    d.word(static_cast<std::uint64_t>(pango_layout_get_spacing(layout)) + 0x100000000ULL);
    d.word(static_cast<std::uint64_t>(pango_layout_get_indent(layout)) + 0x100000000ULL);
    d.number(pango_layout_get_line_spacing(layout));
    d.word(pango_layout_get_auto_dir(layout));
    return d.value();
}

// Digests a command as drawn with its coordinates moved by `shift`; a transform takes the shift
// into itself (what it holds is measured in coordinates of its own).
void digestItem(Digest& d, const DisplayList::Item& item, Point shift, TextDigests& texts, bool drawn)
{
    d.word(item.index());
    std::visit(
        [&](const auto& i) {
            using I = std::decay_t<decltype(i)>;
            if constexpr (std::is_same_v<I, DisplayList::Fill>) {
                d.path(i.path, shift);
                d.paint(i.paint);
                d.rect(i.bounds, shift);
                d.word(i.evenOdd);
            } else if constexpr (std::is_same_v<I, DisplayList::Stroke>) {
                d.path(i.path, shift);
                d.paint(i.paint);
                d.rect(i.bounds, shift);
                d.number(i.style.lineWidth);
                d.word(static_cast<std::uint64_t>(i.style.lineCap) * 16 + static_cast<std::uint64_t>(i.style.lineJoin));
                d.number(i.style.miterLimit);
                for (double dash : i.style.dash) {
                    d.number(dash);
                }
                d.number(i.style.dashPhase);
            } else if constexpr (std::is_same_v<I, DisplayList::Text>) {
                d.word(texts.of(i.layout.get(), drawn));
                d.point(i.origin, shift);
                d.paint(i.paint);
                d.rect(i.bounds, shift);
            } else if constexpr (std::is_same_v<I, DisplayList::Image>) {
                d.word(reinterpret_cast<std::uintptr_t>(i.image.get()));
                d.rect(i.rect, shift);
                d.word(i.tint.has_value());
                if (i.tint) {
                    d.color(*i.tint);
                }
                d.word(static_cast<std::uint64_t>(i.interpolation) * 4 + (i.tile ? 2 : 0) + (i.antialiased ? 1 : 0));
            } else if constexpr (std::is_same_v<I, DisplayList::PushClip>) {
                d.path(i.path, shift);
                d.word(i.antialiased * 2 + i.evenOdd);
            } else if constexpr (std::is_same_v<I, DisplayList::PushTransform>) {
                const auto& t = i.transform;
                d.number(t.a);
                d.number(t.b);
                d.number(t.c);
                d.number(t.d);
                d.place(t.tx, shift.x);
                d.place(t.ty, shift.y);
            } else if constexpr (std::is_same_v<I, DisplayList::PushLayer>) {
                d.number(i.opacity);
                d.number(i.blurRadius);
                if (i.shadow) {
                    d.color(i.shadow->color);
                    d.number(i.shadow->radius);
                    d.number(i.shadow->x);
                    d.number(i.shadow->y);
                }
                d.rect(i.bounds, shift);
            } else if constexpr (std::is_same_v<I, DisplayList::PushScroll>) {
                // Which content it is does not change what shows.
                d.rect(i.viewport, shift);
            } else if constexpr (std::is_same_v<I, DisplayList::NativeHost>) {
                d.word(reinterpret_cast<std::uintptr_t>(i.content.get()));
                d.rect(i.rect, shift);
            }
        },
        item);
}

} // namespace platform::ui
