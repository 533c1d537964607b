#include "foundation/extensions/Collation.h"

#include <memory>
#include <string>

#include <unicode/coll.h>
#include <unicode/locid.h>

namespace foundation {

namespace {

// One collator per thread, made again when the current locale changes: ICU's collators are not
// shared between threads, and making one costs far more than a comparison.
const icu::Collator* numericCollator()
{
    thread_local std::unique_ptr<icu::Collator> collator;
    thread_local std::string localeName;
    const icu::Locale& locale = icu::Locale::getDefault();
    if (!collator || localeName != locale.getName()) {
        UErrorCode status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status))
            collator.reset();
        else
            collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        localeName = locale.getName();
    }
    return collator.get();
}

} // namespace

bool localizedNumericLess(std::string_view a, std::string_view b)
{
    const auto* collator = numericCollator();
    if (!collator)
        return a < b;
    UErrorCode status = U_ZERO_ERROR;
    const auto order = collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
        icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    return U_SUCCESS(status) && order == UCOL_LESS;
}

} // namespace foundation
