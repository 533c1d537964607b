#pragma once

// The runs of a text's description: a string each, with the attributes it sets.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Font.h"

namespace platform::ui {

struct TextDecoration {
    bool active = true;
    std::optional<Color> color;

    friend bool operator==(const TextDecoration&, const TextDecoration&) = default;
};

// The attributes of one run; an unset attribute comes from the whole text, then from the
// environment.
struct TextAttributes {
    std::optional<Color> color;
    std::optional<Font> font;
    std::optional<FontWeight> weight;
    std::optional<bool> italic;
    std::optional<double> baselineOffset;
    std::optional<double> kerning;
    std::optional<double> tracking;
    std::optional<TextDecoration> underline;
    std::optional<TextDecoration> strikethrough;

    // Whether the record sets nothing.
    bool empty() const;

    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

// One run of styled text. Most runs set no attribute and many set one or two, so a run holds its
// string and a pointer to an immutable record of its attributes: none when it sets nothing, and
// runs with equal attributes (the runs of one text given a colour, say) may share one. Copying a
// run shares the record; setting an attribute gives the run a new one. Equality compares values.
class TextRun {
public:
    TextRun() = default;
    explicit TextRun(std::string string, std::shared_ptr<const TextAttributes> attributes = nullptr);

    std::string string;

    const std::optional<Color>& color() const { return attributes().color; }
    const std::optional<Font>& font() const { return attributes().font; }
    const std::optional<FontWeight>& weight() const { return attributes().weight; }
    const std::optional<bool>& italic() const { return attributes().italic; }
    const std::optional<double>& baselineOffset() const { return attributes().baselineOffset; }
    const std::optional<double>& kerning() const { return attributes().kerning; }
    const std::optional<double>& tracking() const { return attributes().tracking; }
    const std::optional<TextDecoration>& underline() const { return attributes().underline; }
    const std::optional<TextDecoration>& strikethrough() const { return attributes().strikethrough; }

    void setColor(std::optional<Color> color);
    void setFont(std::optional<Font> font);
    void setWeight(std::optional<FontWeight> weight);
    void setItalic(std::optional<bool> italic);
    void setBaselineOffset(std::optional<double> offset);
    void setKerning(std::optional<double> kerning);
    void setTracking(std::optional<double> tracking);
    void setUnderline(std::optional<TextDecoration> underline);
    void setStrikethrough(std::optional<TextDecoration> strikethrough);

    // Every attribute at once (an empty record when the run sets none).
    const TextAttributes& attributes() const;
    // The shared record itself: null when the run sets nothing.
    const std::shared_ptr<const TextAttributes>& attributeRecord() const { return attributes_; }
    void setAttributes(TextAttributes attributes);
    // Shares a record (an empty one is dropped).
    void setAttributes(std::shared_ptr<const TextAttributes> record);

    friend bool operator==(const TextRun& a, const TextRun& b)
    {
        return a.string == b.string && (a.attributes_ == b.attributes_ || a.attributes() == b.attributes());
    }

private:
    template <typename F> void edit(F&& change);

    std::shared_ptr<const TextAttributes> attributes_;
};

// Each run's attributes changed by `change(TextAttributes&)`; runs that shared a record before
// share the changed one.
template <typename F> void changeAttributes(std::vector<TextRun>& runs, F&& change)
{
    const TextAttributes* before = nullptr;
    std::shared_ptr<const TextAttributes> after;
    bool first = true;
    for (auto& run : runs) {
        if (first || run.attributeRecord().get() != before) {
            first = false;
            before = run.attributeRecord().get();
            TextAttributes changed = run.attributes();
            change(changed);
            after = changed == run.attributes() ? run.attributeRecord()
                : changed.empty()                ? nullptr
                                                 : std::make_shared<const TextAttributes>(std::move(changed));
        }
        run.setAttributes(after);
    }
}

struct TextPayload {
    std::vector<TextRun> runs;
    // The text's own font, set by Text::baseFont: what its runs without a font of their own (and
    // the line of an empty text) use in place of the environment's. A font modifier around a text
    // alone does the same at the cost of an element; the text views set this instead.
    std::optional<Font> font;

    friend bool operator==(const TextPayload&, const TextPayload&) = default;
};

} // namespace platform::ui
