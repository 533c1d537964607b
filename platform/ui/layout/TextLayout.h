#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/description/ViewNode.h"
#include "platform/ui/graphics/Font.h"
#include "platform/ui/graphics/Geometry.h"

// Pango stays behind TextLayout.cpp; the painter only needs the pointer.
typedef struct _PangoLayout PangoLayout;

namespace platform::ui {

// What text is laid out with: the runs, the environment's text settings and the proposed size.
struct TextLayoutRequest {
    std::vector<TextRun> runs;
    // Runs held elsewhere (a text's description), laid out instead of `runs` when set: a layout
    // then keeps them without a copy of its own.
    std::shared_ptr<const std::vector<TextRun>> sharedRuns;
    const std::vector<TextRun>& textRuns() const { return sharedRuns ? *sharedRuns : runs; }
    Font font = Font::body();
    std::optional<int> lineLimit;
    TextAlignment alignment = TextAlignment::leading;
    double lineSpacing = 0;
    double minimumScaleFactor = 1;
    TruncationMode truncation = TruncationMode::tail;
    bool rightToLeft = false;
    std::optional<double> width;
    std::optional<double> height;
};

// Shaped, wrapped text (Pango): its size in whole points and its baselines.
// Layouts are shared and cached; the same request returns the same layout.
class TextLayout {
public:
    struct Impl;

    // At most this many characters of a text are shaped (some 50 pages, far more than a screen
    // shows); a longer text ends there with "…". Shaping cost grows with the text, and a layout
    // is made for every size a layout pass proposes.
    static constexpr std::size_t maximumShapedCharacters = 100'000;

    // Lays text out for a proposed size: no width (or infinity) keeps each
    // paragraph on one line; a width wraps at word boundaries; a line limit or a
    // height too small for every line truncates the last line shown. The layout
    // for a width is shaped once: proposals that differ only in a height it fits
    // share it, and heights that keep the same lines share one layout of those lines.
    static std::shared_ptr<const TextLayout> make(const TextLayoutRequest& request);

    explicit TextLayout(std::unique_ptr<Impl> impl);
    ~TextLayout();

    Size size() const;
    double firstBaseline() const;
    double lastBaseline() const;
    int lineCount() const;
    bool isTruncated() const;
    // The font size used after shrinking for a minimum scale factor.
    double scale() const;
    // The width of the text's widest word (whole points): the least width at which it wraps
    // without breaking a word.
    double widestWordWidth() const;

    // The shaped text for drawing, and where its left edge sits inside the
    // measured width (centred or trailing lines narrower than the widest).
    PangoLayout* pangoLayout() const;
    double offsetX() const;

    // The family used for the standard design when a font names none.
    static const std::string& defaultFamily();
    static void clearCache();

private:
    // Steps of make. A text bounded by a height: its layout without the height where every line
    // fits, or the layout of the lines the height keeps; null where that layout does not tell.
    static std::shared_ptr<const TextLayout> fittedToHeight(const TextLayoutRequest& request);
    // A text offered no width: one line, truncated to nothing, as high as its first line.
    static std::unique_ptr<Impl> atNoWidth(const TextLayoutRequest& request);

    std::unique_ptr<Impl> impl_;
};

} // namespace platform::ui
