// The modifiers that size or place their content: frames (fixed, flexible, relative to the
// container), padding, fixed size, aspect ratio, offset, backgrounds and overlays.

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>

#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/layout/LayoutEngineImpl.h"

namespace platform::ui {

namespace {

struct FlexibleResult {
    ProposedSize childProposal;
    Size size;
};

double flexibleResult(double child, std::optional<double> proposed, std::optional<double> minV,
    std::optional<double> idealV, std::optional<double> maxV)
{
    if (!proposed && idealV) {
        double v = *idealV;
        if (minV) {
            v = std::max(v, *minV);
        }
        if (maxV) {
            v = std::min(v, *maxV);
        }
        return v;
    }
    double offered = proposed.value_or(child);
    double v = child;
    if (minV) {
        v = std::max(*minV, std::min(v, offered));
    }
    if (maxV) {
        v = std::min(*maxV, std::max(v, offered));
    }
    return v;
}

} // namespace

ProposedSize LayoutEngine::aspectProposal(Element& content, const AspectRatioModifier& m, const ProposedSize& p)
{
    double ratio = 1;
    if (m.ratio && *m.ratio > 0) {
        ratio = *m.ratio;
    } else {
        Size ideal = sizeThatFits(content, ProposedSize::unspecified());
        ratio = ideal.height > 0 && ideal.width > 0 ? ideal.width / ideal.height : 1;
    }
    double w = p.width.value_or(infinity), h = p.height.value_or(infinity);
    Size target;
    if (std::isinf(w) && std::isinf(h)) {
        // Nothing to fit into: the content's ideal size brought to the ratio.
        Size ideal = sizeThatFits(content, ProposedSize::unspecified());
        target = ideal.width / std::max(ideal.height, 1e-9) > ratio ? Size{ideal.height * ratio, ideal.height}
                                                                    : Size{ideal.width, ideal.width / ratio};
    } else if (std::isinf(w)) {
        target = {h * ratio, h};
    } else if (std::isinf(h)) {
        target = {w, w / ratio};
    } else {
        bool wider = w / std::max(h, 1e-9) > ratio;
        bool fit = m.contentMode == ContentMode::fit;
        target = (wider == fit) ? Size{h * ratio, h} : Size{w, w / ratio};
    }
    return ProposedSize::of(target);
}

Size LayoutEngine::computeModified(Element& e, const ProposedSize& p)
{
    if (e.children.empty()) {
        return {};
    }
    Element& content = *e.children[0];
    const Modifier& modifier = *e.modifier();
    return modifier.visit([&](const auto& m) -> Size {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, FrameModifier>) {
            ProposedSize cp{m.width ? m.width : p.width, m.height ? m.height : p.height};
            Size cs = sizeThatFits(content, cp);
            return {m.width.value_or(cs.width), m.height.value_or(cs.height)};
        } else if constexpr (std::is_same_v<M, FlexibleFrameModifier>) {
            ProposedSize cp;
            flexibleAxis(p.width, m.minWidth, m.idealWidth, m.maxWidth, cp.width);
            flexibleAxis(p.height, m.minHeight, m.idealHeight, m.maxHeight, cp.height);
            Size cs = sizeThatFits(content, cp);
            return {flexibleResult(cs.width, p.width, m.minWidth, m.idealWidth, m.maxWidth),
                flexibleResult(cs.height, p.height, m.minHeight, m.idealHeight, m.maxHeight)};
        } else if constexpr (std::is_same_v<M, ContainerRelativeFrameModifier>) {
            Size container = containerSize();
            auto part = [&](double length) {
                int count = std::max(1, m.count);
                int span = std::clamp(m.span, 1, count);
                double unit = (length - m.spacing * (count - 1)) / count;
                return std::max(0.0, unit * span + m.spacing * (span - 1));
            };
            ProposedSize cp{m.axes.horizontal ? std::optional<double>(part(container.width)) : p.width,
                m.axes.vertical ? std::optional<double>(part(container.height)) : p.height};
            Size cs = sizeThatFits(content, cp);
            return {m.axes.horizontal ? *cp.width : cs.width, m.axes.vertical ? *cp.height : cs.height};
        } else if constexpr (std::is_same_v<M, PaddingModifier>) {
            const EdgeInsets& in = m.insets;
            double h = in.leading + in.trailing, v = in.top + in.bottom;
            Size cs = sizeThatFits(content, {shrink(p.width, h), shrink(p.height, v)});
            return {cs.width + h, cs.height + v};
        } else if constexpr (std::is_same_v<M, FixedSizeModifier>) {
            ProposedSize cp{m.horizontal ? std::nullopt : p.width, m.vertical ? std::nullopt : p.height};
            return sizeThatFits(content, cp);
        } else if constexpr (std::is_same_v<M, AspectRatioModifier>) {
            return sizeThatFits(content, aspectProposal(content, m, p));
        } else {
            // Modifiers that do not change the size: drawing, identity, events, environment
            // (handsProposalOn names the cases above).
            return sizeThatFits(content, p);
        }
    });
}

void LayoutEngine::placeModified(Element& e, const Rect& frame, const ProposedSize& p)
{
    if (e.children.empty()) {
        return;
    }
    Element& content = *e.children[0];
    bool rtl = isRightToLeft(e);
    const Modifier& modifier = *e.modifier();
    modifier.visit([&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, FrameModifier>) {
            ProposedSize cp{m.width ? m.width : p.width, m.height ? m.height : p.height};
            Size cs = sizeThatFits(content, cp);
            place(content, aligned(frame, cs, m.alignment, rtl), cp);
        } else if constexpr (std::is_same_v<M, FlexibleFrameModifier>) {
            ProposedSize cp;
            flexibleAxis(p.width, m.minWidth, m.idealWidth, m.maxWidth, cp.width);
            flexibleAxis(p.height, m.minHeight, m.idealHeight, m.maxHeight, cp.height);
            Size cs = sizeThatFits(content, cp);
            place(content, aligned(frame, cs, m.alignment, rtl), cp);
        } else if constexpr (std::is_same_v<M, ContainerRelativeFrameModifier>) {
            ProposedSize cp{m.axes.horizontal ? std::optional<double>(frame.width()) : p.width,
                m.axes.vertical ? std::optional<double>(frame.height()) : p.height};
            Size cs = sizeThatFits(content, cp);
            place(content, aligned(frame, cs, m.alignment, rtl), cp);
        } else if constexpr (std::is_same_v<M, PaddingModifier>) {
            const EdgeInsets& in = m.insets;
            double left = rtl ? in.trailing : in.leading;
            ProposedSize cp{shrink(p.width, in.leading + in.trailing), shrink(p.height, in.top + in.bottom)};
            place(content, {frame.minX() + left, frame.minY() + in.top}, cp);
        } else if constexpr (std::is_same_v<M, FixedSizeModifier>) {
            ProposedSize cp{m.horizontal ? std::nullopt : p.width, m.vertical ? std::nullopt : p.height};
            place(content, frame.origin, cp);
        } else if constexpr (std::is_same_v<M, AspectRatioModifier>) {
            place(content, frame.origin, aspectProposal(content, m, p));
        } else if constexpr (std::is_same_v<M, OffsetModifier>) {
            place(content, {frame.minX() + m.x, frame.minY() + m.y}, p);
        } else if constexpr (std::is_same_v<M, BackgroundModifier> || std::is_same_v<M, OverlayModifier>) {
            place(content, frame.origin, p);
            if (e.children.size() > 1) {
                ProposedSize sp = ProposedSize::of(frame.size);
                Element& secondary = *e.children[1];
                Size ss = sizeThatFits(secondary, sp);
                place(secondary, aligned(frame, ss, m.alignment, rtl), sp);
            }
        } else {
            place(content, frame.origin, p);
        }
    });
}

} // namespace platform::ui
