#pragma once

#include <optional>

#include "foundation/coding/RawValues.h"
#include "platform/ui/graphics/Font.h"

namespace vitrane::ui {

enum class SystemFont;

// The named text styles of the design system that a package may write into a font name: 22
// marketing styles ("quelm-...") and 12 platform styles ("tavos-..."). Reading a text node
// replaces them by a platform text style or by a fixed size and weight.
enum class QVUITextStyle {
    quelmHeadlineStandalon,
    quelmHeadlineSuper,
    quelmHeadlineElevated,
    quelmHeadline,
    quelmHeadlineReduced,
    quelmQuote,
    quelmQuoteReduced,
    quelmCallout,
    quelmEyebrowSuper,
    quelmManifesto,
    quelmEyebrowElevated,
    quelmLabel,
    quelmEyebrow,
    quelmIntroElevated,
    quelmEyebrowReduced,
    quelmIntro,
    quelmTout,
    quelmBody,
    quelmBodyTight,
    quelmBodyReduced,
    quelmBodyReducedTight,
    quelmCaption,
    tavosLargeTitle,
    tavosTitle1,
    tavosTitle2,
    tavosTitle3,
    tavosHeadline,
    tavosBody,
    tavosCallout,
    tavosSubhead,
    tavosFootnote,
    tavosCaption1,
    tavosCaption2,
    tavosXXXLargeTitle,
};

constexpr auto rawValues(QVUITextStyle)
{
    return foundation::rawValueTable<QVUITextStyle>({
        {QVUITextStyle::quelmHeadlineStandalon, "quelm-headline-standalone"},
        {QVUITextStyle::quelmHeadlineSuper, "quelm-headline-super"},
        {QVUITextStyle::quelmHeadlineElevated, "quelm-headline-elevated"},
        {QVUITextStyle::quelmHeadline, "quelm-headline"},
        {QVUITextStyle::quelmHeadlineReduced, "quelm-headline-reduced"},
        {QVUITextStyle::quelmQuote, "quelm-quote"},
        {QVUITextStyle::quelmQuoteReduced, "quelm-quote-reduced"},
        {QVUITextStyle::quelmCallout, "quelm-callout"},
        {QVUITextStyle::quelmEyebrowSuper, "quelm-eyebrow-super"},
        {QVUITextStyle::quelmManifesto, "quelm-manifesto"},
        {QVUITextStyle::quelmEyebrowElevated, "quelm-eyebrow-elevated"},
        {QVUITextStyle::quelmLabel, "quelm-label"},
        {QVUITextStyle::quelmEyebrow, "quelm-eyebrow"},
        {QVUITextStyle::quelmIntroElevated, "quelm-intro-elevated"},
        {QVUITextStyle::quelmEyebrowReduced, "quelm-eyebrow-reduced"},
        {QVUITextStyle::quelmIntro, "quelm-intro"},
        {QVUITextStyle::quelmTout, "quelm-tout"},
        {QVUITextStyle::quelmBody, "quelm-body"},
        {QVUITextStyle::quelmBodyTight, "quelm-body-tight"},
        {QVUITextStyle::quelmBodyReduced, "quelm-body-reduced"},
        {QVUITextStyle::quelmBodyReducedTight, "quelm-body-reduced-tight"},
        {QVUITextStyle::quelmCaption, "quelm-caption"},
        {QVUITextStyle::tavosLargeTitle, "tavos-large-title"},
        {QVUITextStyle::tavosTitle1, "tavos-title-1"},
        {QVUITextStyle::tavosTitle2, "tavos-title-2"},
        {QVUITextStyle::tavosTitle3, "tavos-title-3"},
        {QVUITextStyle::tavosHeadline, "tavos-headline"},
        {QVUITextStyle::tavosBody, "tavos-body"},
        {QVUITextStyle::tavosCallout, "tavos-callout"},
        {QVUITextStyle::tavosSubhead, "tavos-subhead"},
        {QVUITextStyle::tavosFootnote, "tavos-footnote"},
        {QVUITextStyle::tavosCaption1, "tavos-caption-1"},
        {QVUITextStyle::tavosCaption2, "tavos-caption-2"},
        {QVUITextStyle::tavosXXXLargeTitle, "tavos-xxx-large-title"},
    });
}

// A style's point size (-1: it follows the platform body style) and weight.
struct TextStyleMetrics {
    double size = -1;
    platform::ui::FontWeight weight = platform::ui::FontWeight::regular;

    bool operator==(const TextStyleMetrics&) const = default;
};

TextStyleMetrics fontMetrics(QVUITextStyle style);

// The platform text style a style stands for; none for the styles that become a fixed size.
std::optional<SystemFont> platformTextStyle(QVUITextStyle style);

} // namespace vitrane::ui
