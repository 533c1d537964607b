#include "viewengine/text/TextFormatters.h"

#include "foundation/coding/RawValues.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/properties/ColorOption.h"
#include "viewengine/properties/FontInfo.h"
#include "viewengine/properties/TextFonts.h"
#include "viewengine/text/FontResolver.h"
#include "viewengine/text/TextLocalizer.h"

namespace vitrane::ui {

using platform::ui::Font;
using platform::ui::Text;

namespace {

Text styled(const Text& text, const std::optional<FormattedTextStyle>& style)
{
    return applyingStyleWeight(applyingStyleFont(applyingStyleColor(text, style), style, std::nullopt), style);
}

std::string segmentText(const FormattedText& segment)
{
    if (segment.style && segment.style->whiteSpaceValue == WhiteSpaceProperty::nowrap)
        return wordJoinedText(segment.text);
    return segment.text;
}

// The nested segments of a paired tag's content; deeper than the cap the content shows as written.
Text nested(
    const std::string& text, const FormattedTextContext& context, const std::optional<std::string>& fontName, int depth)
{
    if (depth + 1 >= maximumMarkupDepth)
        return Text(text);
    return renderSegments(FormattedText::parseSegments(text, context.viewData), context, fontName, depth + 1);
}

Text styledContent(const std::string& text, const std::optional<FormattedTextStyle>& style,
    const FormattedTextContext& context, int depth)
{
    return styled(nested(text, context, std::nullopt, depth), style);
}

Text scriptText(const std::string& text, const std::optional<FormattedTextStyle>& style,
    const FormattedTextContext& context, const std::optional<std::string>& fontName, int depth, bool up)
{
    std::string spaced;
    for (char c : text)
        spaced += c == ' ' ? std::string("\u2009") : std::string(1, c);
    Text content = applyingStyleColor(nested(spaced, context, fontName, depth), style);
    content = applyingStyleFont(content, style, formattedTextFont(context.viewData.font(), fontName));
    content = applyingStyleWeight(content, style);
    return content.baselineOffset(
        up ? superscriptBaselineOffset(context, fontName) : subscriptBaselineOffset(context, fontName));
}

Text render(const FormattedText& segment, const std::string& text, const FormattedTextContext& context,
    const std::optional<std::string>& fontName, int depth)
{
    const auto& style = segment.style;
    const auto fixed = [&](const char* key) { return Text(context.localizer.localized(key)); };
    switch (segment.textFormat.kind) {
    case TextFormat::Kind::plain:
        return Text(text);
    case TextFormat::Kind::wordJoin:
        return styled(Text(wordJoinedText(text)), style);
    case TextFormat::Kind::lineBreak:
        return styled(Text(text) + fixed(" \n"), style);
    case TextFormat::Kind::htmlEntity:
        return styled(Text(context.localizer.localized(text)), style);
    case TextFormat::Kind::doubleTag:
        break;
    }
    switch (segment.textFormat.tag) {
    case DoubleTag::bold:
        return styledContent(text, style, context, depth).fontWeight(platform::ui::FontWeight::semibold);
    case DoubleTag::italic:
        return styledContent(text, style, context, depth).italic();
    case DoubleTag::list:
        return styledContent(text, style, context, depth) + fixed("\n");
    case DoubleTag::listItem:
        return fixed("\n    \u2022 ") + styledContent(text, style, context, depth);
    case DoubleTag::paragraph:
        return fixed("\n\n") + styledContent(text, style, context, depth) + fixed("\n\n");
    case DoubleTag::superscript:
        return scriptText(text, style, context, fontName, depth, true);
    case DoubleTag::subscript:
        return scriptText(text, style, context, fontName, depth, false);
    case DoubleTag::span:
    case DoubleTag::custom:
        break;
    }
    return styledContent(text, style, context, depth);
}

} // namespace

Text renderSegments(const std::vector<FormattedText>& segments, const FormattedTextContext& context,
    const std::optional<std::string>& fontName, int depth)
{
    // One list of runs rather than a chain of concatenations, each of which copies.
    std::vector<platform::ui::TextRun> runs;
    for (const auto& segment : segments) {
        const Text rendered = render(segment, segmentText(segment), context, fontName, depth);
        runs.insert(runs.end(), rendered.runs().begin(), rendered.runs().end());
    }
    return Text(std::move(runs));
}

Text applyingStyleColor(const Text& text, const std::optional<FormattedTextStyle>& style)
{
    const auto value = style ? style->color() : std::nullopt;
    if (!value)
        return text;
    if (value->starts_with("#"))
        if (const auto color = hexColor(*value))
            return text.foregroundColor(color);
    if (const auto option = foundation::fromRawValue<ColorOption>(*value)) {
        if (auto color = standardColor(*option))
            return text.foregroundColor(color);
        if (auto color = platformColor(*option))
            return text.foregroundColor(color);
    }
    return text;
}

Text applyingStyleFont(
    const Text& text, const std::optional<FormattedTextStyle>& style, const std::optional<Font>& baseFont)
{
    if (!style)
        return baseFont ? text.font(baseFont) : text;
    if (const auto family = style->fontFamily()) {
        if (const auto fixedSize = style->fixedFontSize())
            return text.font(Font::custom(*family, *fixedSize));
        const double size = style->fontSize().value_or(15);
        Font font = Font::custom(*family, size);
        font.textStyle = textStyleForPointSize(size);
        return text.font(font);
    }
    if (const auto fixedSize = style->fixedFontSize())
        return text.font(Font::system(*fixedSize));
    if (const auto size = style->fontSize())
        return text.font(Font::system(*size));
    return baseFont ? text.font(baseFont) : text;
}

Text applyingStyleWeight(const Text& text, const std::optional<FormattedTextStyle>& style)
{
    const auto weight = style ? style->fontWeight() : std::nullopt;
    return weight ? text.fontWeight(weight) : text;
}

namespace {
double sampleHeight(const FormattedTextContext& context, const std::optional<std::string>& fontName)
{
    return context.fonts.measure("string", nsFont(context.viewData.font(), fontName, context.fonts)).height;
}
} // namespace

double superscriptBaselineOffset(const FormattedTextContext& context, const std::optional<std::string>& fontName)
{
    return sampleHeight(context, fontName) * context.viewData.font().superscriptOffsetRatio;
}

double subscriptBaselineOffset(const FormattedTextContext& context, const std::optional<std::string>& fontName)
{
    return -sampleHeight(context, fontName) * context.viewData.font().subscriptOffsetRatio;
}

} // namespace vitrane::ui
