#include "storefinder/autostore/DistanceFormatter.h"

#include <unicode/locid.h>
#include <unicode/measunit.h>
#include <unicode/numberformatter.h>

namespace vendrel::autostore {

std::string formattedDistance(double feet, const std::string& localeName)
{
    const icu::Locale locale = localeName.empty() ? icu::Locale::getDefault() : icu::Locale(localeName.c_str());
    UErrorCode status = U_ZERO_ERROR;
    // "road": the unit follows the locale's region and the size of the value.
    auto formatter = icu::number::NumberFormatter::withLocale(locale)
                         .unit(icu::MeasureUnit::getFoot())
                         .usage("road")
                         .unitWidth(UNUM_UNIT_WIDTH_SHORT);
    auto formatted = formatter.formatDouble(feet, status);
    icu::UnicodeString text = formatted.toString(status);
    if (U_FAILURE(status)) {
        return "";
    }
    std::string result;
    text.toUTF8String(result);
    return result;
}

} // namespace vendrel::autostore
