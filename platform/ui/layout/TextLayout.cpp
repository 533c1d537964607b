#include "platform/ui/layout/TextLayout.h"

#include <algorithm>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace platform::ui {

struct TextLayout::Impl {
    // The shaped text is let go once measured and made again when the text is drawn: a page lays
    // out far more texts than a screen shows, and a shaped text holds about 1.5 KB. What makes it
    // again, exactly as measured: the request, the font scale, width and line limit it was shaped
    // at, and whether it shows at no width at all (then it is cut to "…").
    mutable PangoLayout* layout = nullptr;
    TextLayoutRequest request;
    std::optional<double> shapedWidth;
    Size size;
    double firstBaseline = 0;
    double lastBaseline = 0;
    double scale = 1;
    // Where the layout's own left edge sits inside the measured width (centre or
    // trailing alignment of narrower lines).
    double offsetX = 0;
    // Measured when first asked.
    mutable std::optional<double> widestWord;
    int shapedLines = 0;
    int lines = 0;
    // The logical height and the first line's height in Pango units, unrounded: whether a height
    // offered later cuts lines off, and how many it keeps, follow from them without shaping again.
    int heightUnits = 0;
    int firstLineUnits = 0;
    bool noWidth = false;
    bool truncated = false;
    // A single line whose edge is the layout's left one at any width: laid out from the left and
    // aligned to the left. Such a line shaped without a width is the same line at every width
    // that holds it.
    bool leftAnchored = false;

    Impl() = default;
    // A copy that shapes its own text when drawn.
    Impl(const Impl& other)
        : request(other.request)
        , shapedWidth(other.shapedWidth)
        , size(other.size)
        , firstBaseline(other.firstBaseline)
        , lastBaseline(other.lastBaseline)
        , scale(other.scale)
        , offsetX(other.offsetX)
        , shapedLines(other.shapedLines)
        , lines(other.lines)
        , heightUnits(other.heightUnits)
        , firstLineUnits(other.firstLineUnits)
        , noWidth(other.noWidth)
        , truncated(other.truncated)
        , leftAnchored(other.leftAnchored)
    {
    }
    Impl& operator=(const Impl&) = delete;

    ~Impl()
    {
        if (layout) {
            g_object_unref(layout);
        }
    }
};

namespace {

// Points to Pango units for lengths that come from content data: NaN is 0 and
// anything beyond what an int holds is clamped.
int toPangoUnits(double points)
{
    double units = finiteOr(points, 0.0) * PANGO_SCALE;
    return static_cast<int>(std::clamp(units, -2e9, 2e9));
}

PangoContext* sharedContext()
{
    // One context for all measuring (main thread). Unhinted metrics keep sizes
    // independent of the pixel grid, so layout is the same at every scale.
    static PangoContext* context = [] {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        PangoContext* c = pango_font_map_create_context(map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(c, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(c, FALSE);
        return c;
    }();
    return context;
}

PangoWeight pangoWeight(FontWeight w)
{
    switch (w) {
    case FontWeight::ultraLight:
        return PANGO_WEIGHT_ULTRALIGHT;
    case FontWeight::thin:
        return PANGO_WEIGHT_THIN;
    case FontWeight::light:
        return PANGO_WEIGHT_LIGHT;
    case FontWeight::regular:
        return PANGO_WEIGHT_NORMAL;
    case FontWeight::medium:
        return PANGO_WEIGHT_MEDIUM;
    case FontWeight::semibold:
        return PANGO_WEIGHT_SEMIBOLD;
    case FontWeight::bold:
        return PANGO_WEIGHT_BOLD;
    case FontWeight::heavy:
        return PANGO_WEIGHT_ULTRABOLD;
    case FontWeight::black:
        return PANGO_WEIGHT_HEAVY;
    }
    return PANGO_WEIGHT_NORMAL;
}

struct FaceName {
    std::string family;
    std::optional<FontWeight> weight;
    bool italic = false;
};

// "Family-BoldItalic" style face names: the suffix names weight and slant.
FaceName parseFaceName(const std::string& name)
{
    FaceName face{name, std::nullopt, false};
    auto dash = name.rfind('-');
    if (dash == std::string::npos || dash == 0) {
        return face;
    }
    std::string suffix = name.substr(dash + 1);
    static const std::pair<const char*, FontWeight> weights[]
        = {{"UltraLight", FontWeight::ultraLight}, {"ExtraLight", FontWeight::ultraLight}, {"Thin", FontWeight::thin},
            {"Light", FontWeight::light}, {"Regular", FontWeight::regular}, {"Medium", FontWeight::medium},
            {"SemiBold", FontWeight::semibold}, {"Semibold", FontWeight::semibold}, {"Bold", FontWeight::bold},
            {"Heavy", FontWeight::heavy}, {"ExtraBold", FontWeight::heavy}, {"Black", FontWeight::black}};
    bool matched = false;
    if (suffix.size() >= 6 && suffix.compare(suffix.size() - 6, 6, "Italic") == 0) {
        face.italic = true;
        suffix.resize(suffix.size() - 6);
        matched = true;
    } else if (suffix.size() >= 7 && suffix.compare(suffix.size() - 7, 7, "Oblique") == 0) {
        face.italic = true;
        suffix.resize(suffix.size() - 7);
        matched = true;
    }
    for (const auto& [text, weight] : weights) {
        if (suffix == text) {
            face.weight = weight;
            matched = true;
        }
    }
    if (matched && (suffix.empty() || face.weight)) {
        face.family = name.substr(0, dash);
    } else {
        face = {name, std::nullopt, false};
    }
    return face;
}

std::string familyFor(const Font& font, std::optional<FontWeight>* faceWeight, bool* faceItalic)
{
    if (font.family) {
        FaceName face = parseFaceName(*font.family);
        *faceWeight = face.weight;
        *faceItalic = face.italic;
        return face.family;
    }
    switch (font.design) {
    case FontDesign::serif:
        return "DejaVu Serif";
    case FontDesign::monospaced:
        return "DejaVu Sans Mono";
    default:
        return TextLayout::defaultFamily();
    }
}

PangoFontDescription* describeFont(
    const Font& font, std::optional<FontWeight> weight, std::optional<bool> italic, double scale)
{
    std::optional<FontWeight> faceWeight;
    bool faceItalic = false;
    std::string family = familyFor(font, &faceWeight, &faceItalic);
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, family.c_str());
    pango_font_description_set_absolute_size(
        d, std::clamp(finiteOr(font.size, 17.0), 1.0, 1000.0) * scale * PANGO_SCALE);
    FontWeight w = weight.value_or(font.weight != FontWeight::regular ? font.weight : faceWeight.value_or(font.weight));
    pango_font_description_set_weight(d, pangoWeight(w));
    bool slanted = italic.value_or(font.italic || faceItalic);
    pango_font_description_set_style(d, slanted ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

guint16 channel16(double v)
{
    return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0));
}

void insert(PangoAttrList* list, PangoAttribute* attribute, guint start, guint end)
{
    attribute->start_index = start;
    attribute->end_index = end;
    pango_attr_list_insert(list, attribute);
}

std::string cacheKey(const TextLayoutRequest& r)
{
    // Made once at its full length: the texts and families, and room for the rest of the runs'
    // attributes (most runs have none) and of the request's.
    std::size_t length = 64 + (r.font.family ? r.font.family->size() : 0);
    for (const auto& run : r.textRuns()) {
        const auto& font = run.attributes().font;
        length += run.string.size() + 64 + (font && font->family ? font->family->size() : 0);
    }
    std::string key;
    key.reserve(length);
    auto num = [&](double v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    auto opt = [&](const std::optional<double>& v) {
        key += v ? '1' : '0';
        if (v) {
            num(*v);
        }
    };
    for (const auto& run : r.textRuns()) {
        key += '\x01';
        key += run.string;
        key += '\x02';
        const TextAttributes& a = run.attributes();
        if (a.color) {
            key += 'c';
            num(a.color->r);
            num(a.color->g);
            num(a.color->b);
            num(a.color->a);
        }
        if (a.font) {
            key += 'f';
            key += a.font->family.value_or("");
            num(a.font->size);
            key += static_cast<char>(a.font->weight);
            key += static_cast<char>(a.font->design);
            key += a.font->italic ? 'i' : 'n';
        }
        if (a.weight) {
            key += 'w';
            key += static_cast<char>(*a.weight);
        }
        if (a.italic) {
            key += *a.italic ? 'I' : 'N';
        }
        opt(a.baselineOffset);
        opt(a.kerning);
        opt(a.tracking);
        for (const auto* d : {&a.underline, &a.strikethrough}) {
            key += *d ? ((*d)->active ? 'D' : 'd') : '-';
            if (*d && (*d)->color) {
                num((*d)->color->r);
                num((*d)->color->g);
                num((*d)->color->b);
                num((*d)->color->a);
            }
        }
    }
    key += '\x03';
    key += r.font.family.value_or("");
    num(r.font.size);
    key += static_cast<char>(r.font.weight);
    key += static_cast<char>(r.font.design);
    key += r.font.italic ? 'i' : 'n';
    key += r.lineLimit ? static_cast<char>('0' + std::min(*r.lineLimit, 200)) : '*';
    key += static_cast<char>(r.alignment);
    key += static_cast<char>(r.truncation);
    key += r.rightToLeft ? 'r' : 'l';
    num(r.lineSpacing);
    num(r.minimumScaleFactor);
    opt(r.width);
    opt(r.height);
    return key;
}

PangoEllipsizeMode ellipsizeMode(TruncationMode mode)
{
    switch (mode) {
    case TruncationMode::head:
        return PANGO_ELLIPSIZE_START;
    case TruncationMode::middle:
        return PANGO_ELLIPSIZE_MIDDLE;
    case TruncationMode::tail:
        return PANGO_ELLIPSIZE_END;
    }
    return PANGO_ELLIPSIZE_END;
}

struct Built {
    PangoLayout* layout;
    int lines;
    bool truncated;
};

// One attempt at a given font scale; `maxLines` 0 means no limit.
PangoLayout* buildLayout(const TextLayoutRequest& r, double scale, std::optional<double> width, int maxLines)
{
    PangoLayout* layout = pango_layout_new(sharedContext());
    std::string text;
    for (const auto& run : r.textRuns()) {
        text += run.string;
    }
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));

    PangoFontDescription* base = describeFont(r.font, std::nullopt, std::nullopt, scale);
    pango_layout_set_font_description(layout, base);
    pango_font_description_free(base);

    PangoAttrList* attributes = pango_attr_list_new();
    guint offset = 0;
    for (const auto& run : r.textRuns()) {
        guint start = offset;
        guint end = offset + static_cast<guint>(run.string.size());
        offset = end;
        if (start == end) {
            continue;
        }
        const TextAttributes& a = run.attributes();
        if (a.font || a.weight || a.italic) {
            PangoFontDescription* d = describeFont(a.font.value_or(r.font), a.weight, a.italic, scale);
            insert(attributes, pango_attr_font_desc_new(d), start, end);
            pango_font_description_free(d);
        }
        if (a.color) {
            insert(attributes,
                pango_attr_foreground_new(channel16(a.color->r), channel16(a.color->g), channel16(a.color->b)), start,
                end);
            insert(attributes, pango_attr_foreground_alpha_new(channel16(a.color->a)), start, end);
        }
        if (a.baselineOffset && *a.baselineOffset != 0) {
            insert(attributes, pango_attr_rise_new(toPangoUnits(*a.baselineOffset * scale)), start, end);
        }
        double spacing = a.kerning.value_or(0) + a.tracking.value_or(0);
        if (spacing != 0) {
            insert(attributes, pango_attr_letter_spacing_new(toPangoUnits(spacing * scale)), start, end);
        }
        if (a.underline && a.underline->active) {
            insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), start, end);
            if (auto c = a.underline->color) {
                insert(attributes, pango_attr_underline_color_new(channel16(c->r), channel16(c->g), channel16(c->b)),
                    start, end);
            }
        }
        if (a.strikethrough && a.strikethrough->active) {
            insert(attributes, pango_attr_strikethrough_new(TRUE), start, end);
            if (auto c = a.strikethrough->color) {
                insert(attributes,
                    pango_attr_strikethrough_color_new(channel16(c->r), channel16(c->g), channel16(c->b)), start, end);
            }
        }
    }
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);

    if (r.lineSpacing != 0) {
        pango_layout_set_spacing(layout, toPangoUnits(r.lineSpacing));
    }
    bool leading = r.alignment == TextAlignment::leading;
    pango_layout_set_alignment(layout,
        r.alignment == TextAlignment::center ? PANGO_ALIGN_CENTER
            : (leading != r.rightToLeft)     ? PANGO_ALIGN_LEFT
                                             : PANGO_ALIGN_RIGHT);
    pango_layout_set_auto_dir(layout, TRUE);

    if (width) {
        pango_layout_set_width(layout, std::max(0, toPangoUnits(*width)));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        if (maxLines > 0) {
            pango_layout_set_ellipsize(layout, ellipsizeMode(r.truncation));
            pango_layout_set_height(layout, -maxLines);
        }
    }
    return layout;
}

double lineHeightOf(PangoLayout* layout)
{
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    pango_layout_iter_free(iter);
    return static_cast<double>(logical.height) / PANGO_SCALE;
}

// The lines of a text that a height holds when it cuts some off, from the text's figures at the
// same width without a height; 0 when the height cuts nothing (the text stays as it is).
int linesFitting(int lines, double height, double lineHeight, double lineSpacing, double offered)
{
    if (height > offered + 0.5 && lines > 1 && lineHeight > 0) {
        return std::max(1, static_cast<int>(std::floor((offered + lineSpacing + 0.5) / lineHeight)));
    }
    return 0;
}

// The widest word of a text shaped on one line from the left, read off that line: each stretch
// between two places the line may break, less the one space that ends it, is as wide as a line of
// its own would be when the text wraps between every word. Nothing when the line holds what
// reads otherwise on a line of its own (right-to-left runs, letter spacing, runs of spaces,
// breaks that add or drop characters): the text is then shaped again to measure it.
std::optional<double> widestWordOnLine(PangoLayout* layout)
{
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    if (!line || pango_layout_get_line_count(layout) != 1) {
        return std::nullopt;
    }
    for (GSList* run = line->runs; run; run = run->next) {
        const PangoItem* item = static_cast<PangoGlyphItem*>(run->data)->item;
        if (item->analysis.level % 2 != 0) {
            return std::nullopt;
        }
        for (GSList* a = item->analysis.extra_attrs; a; a = a->next) {
            if (static_cast<PangoAttribute*>(a->data)->klass->type == PANGO_ATTR_LETTER_SPACING) {
                return std::nullopt;
            }
        }
    }
    const char* text = pango_layout_get_text(layout);
    int count = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &count);
    // Where each stretch starts and where its word ends, in bytes; `count` is one more than the
    // characters (the position after the last one).
    std::vector<std::pair<int, int>> stretches;
    int start = 0;
    int at = 0; // byte offset of character i
    for (int i = 0; i < count; ++i) {
        const bool end = i == count - 1;
        if (i > 0 && (attrs[i].is_line_break || end)) {
            if (!end && (attrs[i].break_inserts_hyphen || attrs[i].break_removes_preceding)) {
                return std::nullopt;
            }
            // The one space that ends a wrapped line hangs outside it.
            int stop = at;
            if (!end && attrs[i - 1].is_white) {
                const char* last = g_utf8_find_prev_char(text, text + at);
                if (!last || *last != ' ' || (last > text + start && attrs[i - 2].is_white)) {
                    return std::nullopt;
                }
                stop = static_cast<int>(last - text);
            }
            stretches.emplace_back(start, stop);
            start = at;
        }
        if (!end) {
            at = static_cast<int>(g_utf8_next_char(text + at) - text);
        }
    }
    // The glyphs from the left in the order of their characters (every run left to right): the
    // width of a stretch is that of the glyphs of its characters.
    std::vector<int> edges; // byte offsets, ascending
    for (const auto& [from, to] : stretches) {
        edges.push_back(from);
        edges.push_back(to);
    }
    std::vector<int> xs(edges.size(), -1);
    std::size_t next = 0;
    int x = 0;
    auto reach = [&](int offset) {
        while (next < edges.size() && edges[next] <= offset) {
            if (edges[next] < offset && xs[next] < 0) {
                return false; // inside a cluster of several characters
            }
            xs[next++] = x;
        }
        return true;
    };
    for (GSList* run = line->runs; run; run = run->next) {
        const auto* glyphItem = static_cast<PangoGlyphItem*>(run->data);
        const PangoGlyphString* glyphs = glyphItem->glyphs;
        for (int g = 0; g < glyphs->num_glyphs; ++g) {
            if (!reach(glyphItem->item->offset + glyphs->log_clusters[g])) {
                return std::nullopt;
            }
            x += glyphs->glyphs[g].geometry.width;
        }
    }
    if (!reach(at)) {
        return std::nullopt;
    }
    int widest = 0;
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
        if (xs[k] < 0 || xs[k + 1] < 0) {
            return std::nullopt;
        }
        widest = std::max(widest, xs[k + 1] - xs[k]);
    }
    return std::ceil(static_cast<double>(widest) / PANGO_SCALE - 1e-6);
}

// `fit`, when known from the same text measured at the same width without a height, is the lines
// the request's height keeps (see linesFitting): the text is then shaped once, at those lines.
std::unique_ptr<TextLayout::Impl> measure(const TextLayoutRequest& r, int fit = 0)
{
    auto impl = std::make_unique<TextLayout::Impl>();
    // No width, an infinite one or a negative one: nothing wraps.
    std::optional<double> width;
    if (r.width && std::isfinite(*r.width) && *r.width >= 0) {
        width = *r.width;
    }
    int limit = r.lineLimit && *r.lineLimit > 0 ? *r.lineLimit : 0;
    // A single line never wraps: it truncates at the width.
    int shapedLines = limit;
    auto attempt = [&](double scale) {
        int maxLines = limit;
        shapedLines = limit;
        if (fit > 0 && scale == 1) {
            shapedLines = fit;
            return buildLayout(r, scale, width, fit);
        }
        PangoLayout* layout = buildLayout(r, scale, width, maxLines);
        // A height that holds fewer lines than the text needs truncates it there.
        if (width && r.height && !std::isinf(*r.height)) {
            PangoRectangle logical;
            pango_layout_get_extents(layout, nullptr, &logical);
            const int lines
                = linesFitting(pango_layout_get_line_count(layout), static_cast<double>(logical.height) / PANGO_SCALE,
                    lineHeightOf(layout) + r.lineSpacing, r.lineSpacing, *r.height);
            if (lines > 0 && (maxLines == 0 || lines < maxLines)) {
                g_object_unref(layout);
                layout = buildLayout(r, scale, width, lines);
                shapedLines = lines;
            }
        }
        return layout;
    };

    double scale = 1;
    PangoLayout* layout = attempt(scale);
    bool truncated = pango_layout_is_ellipsized(layout);
    if (r.minimumScaleFactor < 1 && width) {
        // Shrinks in small steps until the text fits without truncation or the factor is reached.
        auto doesNotFit = [&](PangoLayout* l) {
            PangoRectangle ink, logical;
            pango_layout_get_extents(l, &ink, &logical);
            bool tooWide = static_cast<double>(logical.width) / PANGO_SCALE > *width + 0.5;
            return pango_layout_is_ellipsized(l) || tooWide;
        };
        double floor = std::max(0.05, r.minimumScaleFactor);
        while (doesNotFit(layout) && scale - 0.05 >= floor - 1e-9) {
            scale -= 0.05;
            g_object_unref(layout);
            layout = attempt(scale);
        }
        truncated = pango_layout_is_ellipsized(layout);
    }

    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    double w = static_cast<double>(logical.width) / PANGO_SCALE;
    double h = static_cast<double>(logical.height) / PANGO_SCALE;
    double x = static_cast<double>(logical.x) / PANGO_SCALE;
    if (width) {
        // The text takes the width of its longest line, never more than offered.
        w = std::min(w, *width);
    }
    impl->request = r;
    impl->shapedWidth = width;
    impl->shapedLines = shapedLines;
    impl->size = {std::ceil(w - 1e-6), std::ceil(h - 1e-6)};
    impl->offsetX = -x;
    impl->lines = pango_layout_get_line_count(layout);
    impl->heightUnits = logical.height;
    impl->truncated = truncated;
    impl->scale = scale;
    impl->firstBaseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    if (impl->lines == 1 && pango_layout_get_alignment(layout) == PANGO_ALIGN_LEFT) {
        PangoLayoutLine* first = pango_layout_get_line_readonly(layout, 0);
        impl->leftAnchored = first && first->resolved_dir == PANGO_DIRECTION_LTR;
    }
    if (!width && impl->leftAnchored && scale == 1) {
        impl->widestWord = widestWordOnLine(layout);
    }
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    PangoRectangle firstLine;
    pango_layout_iter_get_line_extents(iter, nullptr, &firstLine);
    impl->firstLineUnits = firstLine.height;
    while (pango_layout_iter_next_line(iter)) { }
    impl->lastBaseline = static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
    pango_layout_iter_free(iter);
    g_object_unref(layout);
    return impl;
}

// Wrapped at words only and offered no width, each word takes a line of its own, as wide as
// the word: the widest line is the widest word.
double widestWordOf(const TextLayoutRequest& request, double scale)
{
    PangoLayout* layout = buildLayout(request, scale, 0.0, 0);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return std::ceil(static_cast<double>(logical.width) / PANGO_SCALE - 1e-6);
}

// The shaped text of a measured layout, made again as it was measured.
PangoLayout* shape(const TextLayout::Impl& impl)
{
    PangoLayout* layout = buildLayout(impl.request, impl.scale, impl.shapedWidth, impl.shapedLines);
    if (impl.noWidth) {
        pango_layout_set_width(layout, 0);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    return layout;
}

// Two generations: when the newer fills, it becomes the older and the one older than it goes. A
// layout pass over a page of more texts than one generation holds still finds the texts it
// measured a moment before (a stack measures a row's texts, then the next rows', then places
// them all), where emptying the whole cache at its bound shaped them all again.
struct LayoutCache {
    using Entries = std::unordered_map<std::string, std::shared_ptr<const TextLayout>>;
    static constexpr std::size_t generationEntries = 20000;
    static constexpr std::size_t generationKeyBytes = 32 * 1024 * 1024;
    Entries entries;
    Entries older;
    std::size_t keyBytes = 0;
    std::size_t olderKeyBytes = 0;

    const std::shared_ptr<const TextLayout>* find(const std::string& key)
    {
        if (auto it = entries.find(key); it != entries.end()) {
            return &it->second;
        }
        auto it = older.find(key);
        if (it == older.end()) {
            return nullptr;
        }
        // Found again: it moves to the newer generation.
        auto node = older.extract(it);
        olderKeyBytes -= node.key().size();
        return &keep(std::move(node.key()), std::move(node.mapped()));
    }
    const std::shared_ptr<const TextLayout>& keep(std::string key, std::shared_ptr<const TextLayout> layout)
    {
        if (entries.size() >= generationEntries || keyBytes > generationKeyBytes) {
            older = std::move(entries);
            olderKeyBytes = keyBytes;
            entries = Entries();
            keyBytes = 0;
        }
        keyBytes += key.size();
        return entries.emplace(std::move(key), std::move(layout)).first->second;
    }
    void clear()
    {
        entries.clear();
        older.clear();
        keyBytes = 0;
        olderKeyBytes = 0;
    }
};

LayoutCache& cache()
{
    static LayoutCache layouts;
    return layouts;
}

// The request with its text cut after the most characters that are shaped, marked by "…".
TextLayoutRequest clipped(const TextLayoutRequest& request)
{
    TextLayoutRequest r = request;
    r.runs.clear();
    r.sharedRuns.reset();
    std::size_t characters = 0;
    for (const auto& run : request.textRuns()) {
        std::size_t at = 0;
        while (at < run.string.size() && characters < TextLayout::maximumShapedCharacters) {
            // Counts UTF-8 lead bytes: one per character.
            ++characters;
            ++at;
            while (at < run.string.size() && (static_cast<unsigned char>(run.string[at]) & 0xC0) == 0x80)
                ++at;
        }
        if (at == run.string.size()) {
            r.runs.push_back(run);
            continue;
        }
        TextRun cut = run;
        cut.string = run.string.substr(0, at) + "\u2026";
        r.runs.push_back(std::move(cut));
        break;
    }
    return r;
}

// A request as it is laid out and cached: clipped when long, no width at all made zero, an
// infinite width dropped (it lays out as none) and a height dropped where it truncates nothing.
struct PreparedRequest {
    TextLayoutRequest request;
    bool empty = true; // no characters in any run
};

PreparedRequest prepared(const TextLayoutRequest& request)
{
    bool empty = true;
    std::size_t bytes = 0;
    for (const auto& run : request.textRuns()) {
        empty = empty && run.string.empty();
        bytes += run.string.size();
    }
    // A text has no more characters than bytes: only a long one needs counting.
    TextLayoutRequest effective = bytes > TextLayout::maximumShapedCharacters ? clipped(request) : request;
    if (effective.width && *effective.width <= 0 && !empty) {
        // No width at all: nothing of the text fits, but it keeps one line's height.
        effective.width = 0.0;
    }
    // The height only truncates text that wraps at a finite width.
    const bool wraps = effective.width && std::isfinite(*effective.width) && *effective.width > 0;
    if (effective.height && (!wraps || std::isinf(*effective.height))) {
        effective.height.reset();
    }
    // No width and an infinite one lay out alike: one entry for both.
    if (effective.width && std::isinf(*effective.width) && *effective.width > 0) {
        effective.width.reset();
    }
    return {std::move(effective), empty};
}

// Only layouts made here are kept: an answer that is another request's layout is found again
// through that request's entry, so the entries stay one for each shaped text (bounded by the
// generations' entries and key bytes).
std::shared_ptr<const TextLayout> keepMade(
    LayoutCache& layouts, std::string&& kept, const std::shared_ptr<const TextLayout>& made)
{
    // A copy of the key holds its bytes alone, not the room the key grew into while it was made.
    layouts.keep(std::string(kept), made);
    return made;
}

// No characters, but one line of its font high: an empty field or label keeps its row.
std::unique_ptr<TextLayout::Impl> emptyLine(const TextLayoutRequest& request)
{
    TextLayoutRequest line = request;
    line.width.reset();
    line.lineLimit = 1;
    if (!line.textRuns().empty() && line.textRuns().front().font()) {
        line.font = *line.textRuns().front().font();
    }
    auto impl = measure(line);
    impl->size.width = 0;
    return impl;
}

} // namespace

const std::string& TextLayout::defaultFamily()
{
    static const std::string family = "DejaVu Sans";
    return family;
}

std::shared_ptr<const TextLayout> TextLayout::make(const TextLayoutRequest& request)
{
    auto [effective, empty] = prepared(request);
    const bool wraps = effective.width && std::isfinite(*effective.width) && *effective.width > 0;
    std::string key = cacheKey(effective);
    auto& layouts = cache();
    if (const auto* found = layouts.find(key)) {
        return *found;
    }
    if (effective.height && effective.minimumScaleFactor >= 1 && !empty) {
        if (auto fitted = fittedToHeight(effective)) {
            return fitted;
        }
    }
    std::shared_ptr<const TextLayout> layout;
    if (empty) {
        layout = std::make_shared<const TextLayout>(emptyLine(effective));
    } else if (effective.width && *effective.width <= 0) {
        layout = std::make_shared<const TextLayout>(atNoWidth(effective));
    } else if (wraps && !effective.height && !empty) {
        TextLayoutRequest free = effective;
        free.width.reset();
        const auto unbounded = make(free);
        const Impl& line = *unbounded->impl_;
        if (line.leftAnchored && !line.truncated && line.scale == 1 && line.size.width <= *effective.width) {
            // The line fits the width: shaped at it, it would break and sit the same, so the
            // layout without a width is the answer at this width too (a page of texts keeps one
            // layout for each, not two).
            return unbounded;
        } else {
            layout = std::make_shared<const TextLayout>(measure(effective));
        }
    } else {
        layout = std::make_shared<const TextLayout>(measure(effective));
    }
    return keepMade(layouts, std::move(key), layout);
}

std::shared_ptr<const TextLayout> TextLayout::fittedToHeight(const TextLayoutRequest& request)
{
    // The layout without a height is the answer whenever every line of it fits the height.
    TextLayoutRequest free = request;
    free.height.reset();
    auto unbounded = make(free);
    const Impl& measured = *unbounded->impl_;
    if (unbounded->lineCount() <= 1 || unbounded->size().height <= *request.height + 0.5) {
        return unbounded;
    }
    if (measured.shapedWidth != request.width || measured.scale != 1) {
        return nullptr;
    }
    // Shaped at this width: how many lines the height keeps is known from it. Heights that
    // keep the same lines share one layout (a stack asks a text at its least height and at
    // its share of the height, and both often keep one line).
    const int limit = request.lineLimit && *request.lineLimit > 0 ? *request.lineLimit : 0;
    const int fit = linesFitting(measured.lines, static_cast<double>(measured.heightUnits) / PANGO_SCALE,
        static_cast<double>(measured.firstLineUnits) / PANGO_SCALE + request.lineSpacing, request.lineSpacing, *request.height);
    if (fit == 0 || (limit > 0 && fit >= limit)) {
        // Nothing more is cut: the layout without a height, as measuring again would find.
        return unbounded;
    }
    std::string keptLines = cacheKey(free);
    keptLines += '\x04';
    keptLines += std::to_string(fit);
    auto& layouts = cache();
    if (const auto* found = layouts.find(keptLines)) {
        return *found;
    }
    return keepMade(layouts, std::move(keptLines), std::make_shared<const TextLayout>(measure(request, fit)));
}

std::unique_ptr<TextLayout::Impl> TextLayout::atNoWidth(const TextLayoutRequest& request)
{
    TextLayoutRequest oneLine = request;
    oneLine.width.reset();
    oneLine.lineLimit = 1;
    // A layout asks each text at no width, at its ideal width and at the width it gets: a
    // text of one line is shaped once for all three.
    TextLayoutRequest free = request;
    free.width.reset();
    const auto unbounded = make(free);
    std::unique_ptr<Impl> impl;
    if (unbounded->lineCount() == 1) {
        impl = std::make_unique<Impl>(*unbounded->impl_);
        impl->request = std::move(oneLine);
        impl->shapedWidth.reset();
        impl->shapedLines = 1;
    } else {
        impl = measure(oneLine);
    }
    impl->size.width = 0;
    impl->truncated = true;
    impl->noWidth = true;
    impl->leftAnchored = false;
    return impl;
}

TextLayout::TextLayout(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl))
{
}

TextLayout::~TextLayout() = default;

Size TextLayout::size() const
{
    return impl_->size;
}
double TextLayout::firstBaseline() const
{
    return impl_->firstBaseline;
}
double TextLayout::lastBaseline() const
{
    return impl_->lastBaseline;
}
int TextLayout::lineCount() const
{
    return impl_->lines;
}
bool TextLayout::isTruncated() const
{
    return impl_->truncated;
}
double TextLayout::scale() const
{
    return impl_->scale;
}

double TextLayout::widestWordWidth() const
{
    if (!impl_->widestWord) {
        impl_->widestWord = widestWordOf(impl_->request, impl_->scale);
    }
    return *impl_->widestWord;
}

PangoLayout* TextLayout::pangoLayout() const
{
    if (!impl_->layout) {
        impl_->layout = shape(*impl_);
    }
    return impl_->layout;
}

double TextLayout::offsetX() const
{
    return impl_->offsetX;
}

void TextLayout::clearCache()
{
    cache().clear();
}

} // namespace platform::ui
