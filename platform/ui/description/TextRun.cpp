#include "platform/ui/description/TextRun.h"

#include <utility>

namespace platform::ui {

namespace {
const TextAttributes& noAttributes()
{
    static const TextAttributes none;
    return none;
}
} // namespace

bool TextAttributes::empty() const
{
    return *this == noAttributes();
}

TextRun::TextRun(std::string string, std::shared_ptr<const TextAttributes> attributes)
    : string(std::move(string))
{
    setAttributes(std::move(attributes));
}

const TextAttributes& TextRun::attributes() const
{
    return attributes_ ? *attributes_ : noAttributes();
}

void TextRun::setAttributes(TextAttributes attributes)
{
    if (attributes.empty())
        attributes_.reset();
    else
        attributes_ = std::make_shared<const TextAttributes>(std::move(attributes));
}

void TextRun::setAttributes(std::shared_ptr<const TextAttributes> record)
{
    if (record && record->empty())
        record.reset();
    attributes_ = std::move(record);
}

// The record is shared and never changed: an edit makes a new one.
template <typename F> void TextRun::edit(F&& change)
{
    TextAttributes changed = attributes();
    change(changed);
    setAttributes(std::move(changed));
}

void TextRun::setColor(std::optional<Color> color)
{
    edit([&](TextAttributes& a) { a.color = std::move(color); });
}

void TextRun::setFont(std::optional<Font> font)
{
    edit([&](TextAttributes& a) { a.font = std::move(font); });
}

void TextRun::setWeight(std::optional<FontWeight> weight)
{
    edit([&](TextAttributes& a) { a.weight = weight; });
}

void TextRun::setItalic(std::optional<bool> italic)
{
    edit([&](TextAttributes& a) { a.italic = italic; });
}

void TextRun::setBaselineOffset(std::optional<double> offset)
{
    edit([&](TextAttributes& a) { a.baselineOffset = offset; });
}

void TextRun::setKerning(std::optional<double> kerning)
{
    edit([&](TextAttributes& a) { a.kerning = kerning; });
}

void TextRun::setTracking(std::optional<double> tracking)
{
    edit([&](TextAttributes& a) { a.tracking = tracking; });
}

void TextRun::setUnderline(std::optional<TextDecoration> underline)
{
    edit([&](TextAttributes& a) { a.underline = std::move(underline); });
}

void TextRun::setStrikethrough(std::optional<TextDecoration> strikethrough)
{
    edit([&](TextAttributes& a) { a.strikethrough = std::move(strikethrough); });
}

} // namespace platform::ui
