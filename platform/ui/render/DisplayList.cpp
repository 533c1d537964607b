#include "platform/ui/render/DisplayList.h"

#include "platform/ui/description/NativeHost.h"
#include "platform/ui/layout/DecodedImage.h"
#include "platform/ui/layout/TextLayout.h"

namespace platform::ui {

std::string DisplayList::description() const
{
    std::string out;
    int depth = 0;
    auto line = [&](const std::string& text) {
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
        out += text;
        out += '\n';
    };
    for (const auto& item : items_) {
        std::visit(
            [&](const auto& i) {
                using I = std::decay_t<decltype(i)>;
                if constexpr (std::is_same_v<I, Fill>) {
                    line("fill " + i.path.boundingRect().description() + " " + describePaint(i.paint));
                } else if constexpr (std::is_same_v<I, Stroke>) {
                    line("stroke " + i.path.boundingRect().description() + " " + describePaint(i.paint) + " "
                        + i.style.description());
                } else if constexpr (std::is_same_v<I, Text>) {
                    line("text " + i.bounds.description() + " " + describePaint(i.paint));
                } else if constexpr (std::is_same_v<I, Image>) {
                    line("image " + i.rect.description() + (i.tint ? " tint " + i.tint->description() : ""));
                } else if constexpr (std::is_same_v<I, PushClip>) {
                    line("clip " + i.path.boundingRect().description());
                    ++depth;
                } else if constexpr (std::is_same_v<I, PushTransform>) {
                    const auto& t = i.transform;
                    line("transform [" + formatNumber(t.a) + " " + formatNumber(t.b) + " " + formatNumber(t.c) + " "
                        + formatNumber(t.d) + " " + formatNumber(t.tx) + " " + formatNumber(t.ty) + "]");
                    ++depth;
                } else if constexpr (std::is_same_v<I, PushLayer>) {
                    std::string text = "layer opacity " + formatNumber(i.opacity);
                    if (i.blurRadius > 0) {
                        text += " blur " + formatNumber(i.blurRadius);
                    }
                    if (i.shadow) {
                        text += " shadow " + i.shadow->color.description() + " " + formatNumber(i.shadow->radius) + " ("
                            + formatNumber(i.shadow->x) + ", " + formatNumber(i.shadow->y) + ")";
                    }
                    line(text);
                    ++depth;
                } else if constexpr (std::is_same_v<I, PushScroll>) {
                    line("scroll " + i.viewport.description() + " offset (" + formatNumber(i.offset.x) + ", "
                        + formatNumber(i.offset.y) + ")");
                    ++depth;
                } else if constexpr (std::is_same_v<I, NativeHost>) {
                    line("native " + i.rect.description() + (i.content ? " " + i.content->description() : ""));
                } else {
                    depth = std::max(0, depth - 1);
                }
            },
            item);
    }
    return out;
}

} // namespace platform::ui
