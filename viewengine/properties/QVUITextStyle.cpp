#include "viewengine/properties/QVUITextStyle.h"

#include "viewengine/properties/FontInfo.h"

namespace vitrane::ui {

using platform::ui::FontWeight;

TextStyleMetrics fontMetrics(QVUITextStyle style)
{
    switch (style) {
    case QVUITextStyle::quelmHeadlineStandalon:
        return {48, FontWeight::semibold};
    case QVUITextStyle::quelmHeadlineSuper:
        return {48, FontWeight::semibold};
    case QVUITextStyle::quelmHeadlineElevated:
        return {40, FontWeight::semibold};
    case QVUITextStyle::quelmHeadline:
        return {32, FontWeight::semibold};
    case QVUITextStyle::quelmHeadlineReduced:
        return {28, FontWeight::semibold};
    case QVUITextStyle::quelmQuote:
        return {28, FontWeight::regular};
    case QVUITextStyle::quelmQuoteReduced:
        return {24, FontWeight::regular};
    case QVUITextStyle::quelmCallout:
        return {24, FontWeight::semibold};
    case QVUITextStyle::quelmEyebrowSuper:
        return {24, FontWeight::semibold};
    case QVUITextStyle::quelmManifesto:
        return {24, FontWeight::semibold};
    case QVUITextStyle::quelmEyebrowElevated:
        return {21, FontWeight::semibold};
    case QVUITextStyle::quelmLabel:
        return {21, FontWeight::semibold};
    case QVUITextStyle::quelmEyebrow:
        return {21, FontWeight::semibold};
    case QVUITextStyle::quelmIntroElevated:
        return {21, FontWeight::regular};
    case QVUITextStyle::quelmEyebrowReduced:
        return {19, FontWeight::semibold};
    case QVUITextStyle::quelmIntro:
        return {19, FontWeight::regular};
    case QVUITextStyle::quelmTout:
        return {19, FontWeight::semibold};
    case QVUITextStyle::quelmBody:
        return {-1, FontWeight::regular};
    case QVUITextStyle::quelmBodyTight:
        return {-1, FontWeight::regular};
    case QVUITextStyle::quelmBodyReduced:
        return {14, FontWeight::regular};
    case QVUITextStyle::quelmBodyReducedTight:
        return {14, FontWeight::regular};
    case QVUITextStyle::quelmCaption:
        return {12, FontWeight::regular};
    case QVUITextStyle::tavosLargeTitle:
        return {34, FontWeight::regular};
    case QVUITextStyle::tavosTitle1:
        return {28, FontWeight::regular};
    case QVUITextStyle::tavosTitle2:
        return {22, FontWeight::regular};
    case QVUITextStyle::tavosTitle3:
        return {20, FontWeight::regular};
    case QVUITextStyle::tavosHeadline:
        return {17, FontWeight::semibold};
    case QVUITextStyle::tavosBody:
        return {17, FontWeight::regular};
    case QVUITextStyle::tavosCallout:
        return {16, FontWeight::regular};
    case QVUITextStyle::tavosSubhead:
        return {15, FontWeight::regular};
    case QVUITextStyle::tavosFootnote:
        return {13, FontWeight::regular};
    case QVUITextStyle::tavosCaption1:
        return {12, FontWeight::regular};
    case QVUITextStyle::tavosCaption2:
        return {11, FontWeight::regular};
    case QVUITextStyle::tavosXXXLargeTitle:
        return {40, FontWeight::regular};
    }
    return {};
}

std::optional<SystemFont> platformTextStyle(QVUITextStyle style)
{
    switch (style) {
    case QVUITextStyle::quelmBody:
        return SystemFont::body;
    case QVUITextStyle::quelmBodyTight:
        return SystemFont::body;
    case QVUITextStyle::tavosLargeTitle:
        return SystemFont::largeTitle;
    case QVUITextStyle::tavosTitle1:
        return SystemFont::title;
    case QVUITextStyle::tavosTitle2:
        return SystemFont::title2;
    case QVUITextStyle::tavosTitle3:
        return SystemFont::title3;
    case QVUITextStyle::tavosHeadline:
        return SystemFont::headline;
    case QVUITextStyle::tavosBody:
        return SystemFont::body;
    case QVUITextStyle::tavosCallout:
        return SystemFont::callout;
    case QVUITextStyle::tavosSubhead:
        return SystemFont::subheadline;
    case QVUITextStyle::tavosFootnote:
        return SystemFont::footnote;
    case QVUITextStyle::tavosCaption1:
        return SystemFont::caption;
    case QVUITextStyle::tavosCaption2:
        return SystemFont::caption2;
    default:
        return std::nullopt;
    }
}

} // namespace vitrane::ui
