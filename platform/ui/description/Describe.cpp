#include "platform/ui/description/Describe.h"

#include "platform/ui/description/Component.h"
#include "platform/ui/description/CustomLayout.h"
#include "platform/ui/description/NativeHost.h"

namespace platform::ui {

namespace {

std::string quoted(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string runAttributes(const TextRun& run)
{
    const TextAttributes& r = run.attributes();
    std::string out;
    auto add = [&](const std::string& s) { out += ", " + s; };
    if (r.font) {
        add("font: " + r.font->description());
    }
    if (r.weight) {
        add("weight: " + toString(*r.weight));
    }
    if (r.italic) {
        add(*r.italic ? "italic" : "italic: false");
    }
    if (r.color) {
        add("foregroundColor: " + r.color->description());
    }
    if (r.baselineOffset) {
        add("baselineOffset: " + formatNumber(*r.baselineOffset));
    }
    if (r.kerning) {
        add("kerning: " + formatNumber(*r.kerning));
    }
    if (r.tracking) {
        add("tracking: " + formatNumber(*r.tracking));
    }
    auto decoration = [&](const char* name, const std::optional<TextDecoration>& d) {
        if (d) {
            std::string s = std::string(name) + (d->active ? "" : ": false");
            if (d->color) {
                s += " " + d->color->description();
            }
            add(s);
        }
    };
    decoration("underline", r.underline);
    decoration("strikethrough", r.strikethrough);
    return out;
}

std::string pinned(const PinnedViews& p)
{
    std::string out;
    if (p.sectionHeaders) {
        out = "sectionHeaders";
    }
    if (p.sectionFooters) {
        out += out.empty() ? "sectionFooters" : ", sectionFooters";
    }
    return "[" + out + "]";
}

std::string stackLine(const StackPayload& s)
{
    std::string name;
    std::string alignment;
    switch (s.axis) {
    case StackAxis::vertical:
        name = s.lazy ? "LazyVStack" : "VStack";
        alignment = toString(s.alignment.horizontal);
        break;
    case StackAxis::horizontal:
        name = s.lazy ? "LazyHStack" : "HStack";
        alignment = toString(s.alignment.vertical);
        break;
    case StackAxis::depth:
        name = "ZStack";
        alignment = s.alignment.description();
        break;
    }
    std::string out = name + "(alignment: " + alignment;
    if (s.spacing) {
        out += ", spacing: " + formatNumber(*s.spacing);
    }
    if (s.lazy && (s.pinned.sectionHeaders || s.pinned.sectionFooters)) {
        out += ", pinnedViews: " + pinned(s.pinned);
    }
    return out + ")";
}

std::string imageLine(const ImagePayload& p)
{
    std::string out = "Image(";
    switch (p.source.kind) {
    case ImageSource::Kind::file:
        out += "file: " + quoted(p.source.name);
        break;
    case ImageSource::Kind::data:
        out += "data: " + (p.source.name.empty() ? std::string() : quoted(p.source.name) + ", ")
            + std::to_string(p.source.bytes ? p.source.bytes->size() : 0) + " bytes";
        break;
    case ImageSource::Kind::symbol:
        out += "systemName: " + quoted(p.source.name);
        break;
    case ImageSource::Kind::placeholder:
        out += "placeholder";
        if (p.source.placeholderSize.width > 0 || p.source.placeholderSize.height > 0) {
            out += ": " + formatNumber(p.source.placeholderSize.width) + "x"
                + formatNumber(p.source.placeholderSize.height);
        }
        break;
    }
    if (p.resizable) {
        out += ", resizable";
        if (p.capInsets != EdgeInsets{}) {
            out += " capInsets: (" + p.capInsets.description() + ")";
        }
        if (p.resizingMode == ImageResizingMode::tile) {
            out += " tile";
        }
    }
    bool defaultTemplate = p.source.kind == ImageSource::Kind::symbol;
    bool isTemplate = p.renderingMode == ImageRenderingMode::templateImage;
    if (isTemplate != defaultTemplate) {
        out += std::string(", renderingMode: ") + (isTemplate ? "template" : "original");
    }
    if (p.interpolation) {
        static constexpr const char* names[] = {"none", "low", "medium", "high"};
        out += std::string(", interpolation: ") + names[static_cast<int>(*p.interpolation)];
    }
    if (p.antialiased) {
        out += ", antialiased";
    }
    return out + ")";
}

std::string shapeLine(const ShapePayload& p)
{
    std::string out = p.shape.description();
    if (p.fill) {
        out += ".fill(" + describePaint(*p.fill) + ")";
    }
    if (p.stroke) {
        out += std::string(p.strokeInside ? ".strokeBorder(" : ".stroke(") + describePaint(*p.stroke) + ", "
            + p.strokeStyle.description() + ")";
    }
    return out;
}

std::string gridLine(const GridPayload& g)
{
    std::string out = g.axis == Axis::vertical ? "LazyVGrid(columns: [" : "LazyHGrid(rows: [";
    for (std::size_t i = 0; i < g.items.size(); ++i) {
        out += (i ? ", " : "") + g.items[i].description();
    }
    out += "], alignment: "
        + (g.axis == Axis::vertical ? toString(g.alignment.horizontal) : toString(g.alignment.vertical));
    if (g.spacing) {
        out += ", spacing: " + formatNumber(*g.spacing);
    }
    if (g.pinned.sectionHeaders || g.pinned.sectionFooters) {
        out += ", pinnedViews: " + pinned(g.pinned);
    }
    return out + ")";
}

void describeInto(const View& view, const std::string& label, int depth, std::string& out)
{
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    if (!label.empty()) {
        out += "[" + label + "] ";
    }
    out += describeNodeLine(view.node());
    out += '\n';
    for (const auto& [childLabel, child] : describedChildren(view.node())) {
        describeInto(child, childLabel, depth + 1, out);
    }
}

} // namespace

std::string GridItem::description() const
{
    std::string out;
    switch (kind) {
    case Kind::fixed:
        out = "fixed(" + formatNumber(minimum);
        break;
    case Kind::flexible:
        out = "flexible(minimum: " + formatNumber(minimum) + ", maximum: " + formatNumber(maximum);
        break;
    case Kind::adaptive:
        out = "adaptive(minimum: " + formatNumber(minimum) + ", maximum: " + formatNumber(maximum);
        break;
    }
    if (spacing) {
        out += ", spacing: " + formatNumber(*spacing);
    }
    if (alignment) {
        out += ", alignment: " + alignment->description();
    }
    return out + ")";
}

std::string toString(ViewKind kind)
{
    static constexpr const char* names[] = {"empty", "text", "image", "fill", "shape", "spacer", "divider", "stack",
        "group", "section", "geometryReader", "scrollView", "grid", "viewThatFits", "anyView", "component", "modified",
        "nativeHost", "customLayout", "canvas"};
    return names[static_cast<int>(kind)];
}

std::string describeNodeLine(const ViewNode& node)
{
    switch (node.kind) {
    case ViewKind::empty:
        return "EmptyView()";
    case ViewKind::text: {
        const auto& payload = node.as<TextPayload>();
        const auto& runs = payload.runs;
        const std::string base = payload.font ? ", baseFont: " + payload.font->description() : "";
        if (runs.size() == 1) {
            return "Text(" + quoted(runs[0].string) + runAttributes(runs[0]) + base + ")";
        }
        std::string out = "Text(";
        for (std::size_t i = 0; i < runs.size(); ++i) {
            out += (i ? " + " : "") + std::string("(") + quoted(runs[i].string) + runAttributes(runs[i]) + ")";
        }
        return out + base + ")";
    }
    case ViewKind::image:
        return imageLine(node.as<ImagePayload>());
    case ViewKind::fill: {
        const auto& paint = node.as<FillPayload>().paint;
        if (auto c = std::get_if<Color>(&paint)) {
            return "Color(" + c->description() + ")";
        }
        return describePaint(paint);
    }
    case ViewKind::shape:
        return shapeLine(node.as<ShapePayload>());
    case ViewKind::spacer: {
        const auto& s = node.as<SpacerPayload>();
        return s.minLength ? "Spacer(minLength: " + formatNumber(*s.minLength) + ")" : "Spacer()";
    }
    case ViewKind::divider:
        return "Divider()";
    case ViewKind::stack:
        return stackLine(node.as<StackPayload>());
    case ViewKind::group: {
        const auto& g = node.as<GroupPayload>();
        return g.forEach ? "ForEach(count: " + std::to_string(g.children.size()) + ")" : "Group";
    }
    case ViewKind::section:
        return "Section";
    case ViewKind::geometryReader:
        return "GeometryReader";
    case ViewKind::scrollView: {
        const auto& s = node.as<ScrollViewPayload>();
        return "ScrollView(" + s.axes.description() + ", showsIndicators: " + (s.showsIndicators ? "true" : "false")
            + ")";
    }
    case ViewKind::grid:
        return gridLine(node.as<GridPayload>());
    case ViewKind::viewThatFits:
        return "ViewThatFits(in: " + node.as<ViewThatFitsPayload>().axes.description() + ")";
    case ViewKind::anyView:
        return "AnyView";
    case ViewKind::component: {
        const auto& c = *node.as<ComponentPayload>().component;
        std::string args = c.arguments();
        return args.empty() ? c.name() : c.name() + "(" + args + ")";
    }
    case ViewKind::modified:
        return node.as<ModifiedPayload>().modifier.description();
    case ViewKind::customLayout: {
        const auto& layout = node.as<CustomLayoutPayload>().layout;
        return layout ? layout->description() : std::string("CustomLayout");
    }
    case ViewKind::nativeHost: {
        const auto& content = node.as<NativeHostPayload>().content;
        return "NativeHost(" + (content ? content->description() : std::string()) + ")";
    }
    case ViewKind::canvas:
        return "Canvas";
    }
    return "?";
}

std::vector<std::pair<std::string, View>> describedChildren(const ViewNode& node)
{
    std::vector<std::pair<std::string, View>> out;
    auto addAll = [&](const std::vector<View>& children) {
        for (const auto& c : children) {
            out.emplace_back("", c);
        }
    };
    switch (node.kind) {
    case ViewKind::stack:
        addAll(node.as<StackPayload>().children);
        break;
    case ViewKind::group: {
        const auto& g = node.as<GroupPayload>();
        for (std::size_t i = 0; i < g.children.size(); ++i) {
            out.emplace_back(g.forEach && i < g.ids.size() ? "id: " + g.ids[i].description() : "", g.children[i]);
        }
        break;
    }
    case ViewKind::section: {
        const auto& s = node.as<SectionPayload>();
        if (s.header.node().kind != ViewKind::empty) {
            out.emplace_back("header", s.header);
        }
        addAll(s.content);
        if (s.footer.node().kind != ViewKind::empty) {
            out.emplace_back("footer", s.footer);
        }
        break;
    }
    case ViewKind::scrollView:
        out.emplace_back("", node.as<ScrollViewPayload>().content);
        break;
    case ViewKind::grid:
        addAll(node.as<GridPayload>().children);
        break;
    case ViewKind::viewThatFits:
        addAll(node.as<ViewThatFitsPayload>().children);
        break;
    case ViewKind::customLayout:
        addAll(node.as<CustomLayoutPayload>().children);
        break;
    case ViewKind::anyView:
        out.emplace_back("", node.as<AnyViewPayload>().content);
        break;
    case ViewKind::modified: {
        const auto& m = node.as<ModifiedPayload>();
        out.emplace_back("", m.content);
        for (auto& secondary : m.modifier.secondaryViews()) {
            out.push_back(std::move(secondary));
        }
        break;
    }
    default:
        break;
    }
    return out;
}

std::string View::description() const
{
    std::string out;
    describeInto(*this, "", 0, out);
    return out;
}

} // namespace platform::ui
