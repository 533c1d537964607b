#include "foundation/certificates/DERObject.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "foundation/extensions/Characters.h"
#include "foundation/keychain/Keychain.h"

namespace foundation {

namespace {
using Date = std::chrono::system_clock::time_point;
using List = DERObject::List;
using Universal = ASN1Tag::UniversalTag;

// Short form: the byte itself; long form: that many octets follow (those the cursor no longer
// has are skipped), more than eight of them count as 0.
std::uint64_t readLength(DERCursor& cursor)
{
    const auto first = cursor.take();
    if (!first)
        return 0;
    if ((*first & 0x80) == 0)
        return *first;
    return integerValue(cursor.take(*first & 0x7F)).value_or(0);
}

Result<Data, DERError> readContent(DERCursor& cursor)
{
    const std::uint64_t length = readLength(cursor);
    // Checked before anything is allocated: the length comes from the input.
    if (length > cursor.remaining())
        return Result<Data, DERError>::failure(DERError::outOfBuffer);
    const auto bytes = cursor.take(static_cast<std::size_t>(length));
    return Result<Data, DERError>::success(Data(bytes.begin(), bytes.end()));
}

std::string textOf(const Data& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::optional<std::string> utf8Text(const Data& bytes)
{
    std::string text = textOf(bytes);
    if (!isValidUtf8(text))
        return std::nullopt;
    return text;
}

std::optional<std::string> asciiText(const Data& bytes)
{
    if (!std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte < 0x80; }))
        return std::nullopt;
    return textOf(bytes);
}

// Big-endian unless a byte-order mark says otherwise; unpaired surrogates do not decode.
std::optional<std::string> utf16Text(const Data& bytes)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    std::size_t start = 0;
    bool littleEndian = false;
    if (bytes.size() >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE))) {
        littleEndian = bytes[0] == 0xFF;
        start = 2;
    }
    const auto unit = [&](std::size_t i) -> char32_t {
        return littleEndian ? bytes[i] | (bytes[i + 1] << 8) : (bytes[i] << 8) | bytes[i + 1];
    };
    std::string text;
    for (std::size_t i = start; i < bytes.size(); i += 2) {
        char32_t scalar = unit(i);
        if (scalar >= 0xDC00 && scalar <= 0xDFFF)
            return std::nullopt;
        if (scalar >= 0xD800 && scalar <= 0xDBFF) {
            if (i + 3 >= bytes.size())
                return std::nullopt;
            const char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return std::nullopt;
            scalar = 0x10000 + ((scalar - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        appendUTF8(text, scalar);
    }
    return text;
}

// The time layouts of UTCTime and GeneralizedTime, each ending in "Z" or a numeric offset
// (+hhmm / -hhmm). Read exactly: every field has its digits and its range.
enum class TimeLayout {
    utcWithSeconds, // yyMMddHHmmssZ
    utcWithoutSeconds, // yyMMddHHmmZ
    generalized, // yyyyMMddHHmmssZ
};

bool readNumber(std::string_view& text, std::size_t digits, int& out)
{
    if (text.size() < digits)
        return false;
    out = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        out = out * 10 + (text[i] - '0');
    }
    text.remove_prefix(digits);
    return true;
}

std::optional<Date> parseTime(std::string_view text, TimeLayout layout)
{
    using namespace std::chrono;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (layout == TimeLayout::generalized) {
        if (!readNumber(text, 4, year))
            return std::nullopt;
    } else {
        if (!readNumber(text, 2, year))
            return std::nullopt;
        // Two-digit years as certificates mean them (RFC 5280): 50-99 are 1950-1999.
        year += year >= 50 ? 1900 : 2000;
    }
    if (!readNumber(text, 2, month) || !readNumber(text, 2, day) || !readNumber(text, 2, hour)
        || !readNumber(text, 2, minute))
        return std::nullopt;
    if (layout != TimeLayout::utcWithoutSeconds && !readNumber(text, 2, second))
        return std::nullopt;
    int offsetMinutes = 0;
    if (text == "Z") {
        text.remove_prefix(1);
    } else {
        if (text.empty() || (text.front() != '+' && text.front() != '-'))
            return std::nullopt;
        const int sign = text.front() == '-' ? -1 : 1;
        text.remove_prefix(1);
        int offsetHour = 0, offsetMinute = 0;
        if (!readNumber(text, 2, offsetHour) || !readNumber(text, 2, offsetMinute) || offsetHour > 23
            || offsetMinute > 59)
            return std::nullopt;
        offsetMinutes = sign * (offsetHour * 60 + offsetMinute);
    }
    const year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    if (!text.empty() || !date.ok() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const sys_seconds utc = sys_days(date) + hours(hour) + minutes(minute) + seconds(second) - minutes(offsetMinutes);
    // The clock holds about 1678 to 2262; "99991231235959Z" (no expiry) reads as its latest time.
    constexpr auto latest = duration_cast<seconds>(system_clock::duration::max()) - seconds(1);
    if (utc.time_since_epoch() > latest)
        return Date::max();
    if (utc.time_since_epoch() < -latest)
        return Date::min();
    return time_point_cast<system_clock::duration>(utc);
}

std::optional<Date> decodeDate(const Data& content, std::initializer_list<TimeLayout> layouts)
{
    const auto text = utf8Text(content);
    if (!text)
        return std::nullopt;
    for (const auto layout : layouts) {
        if (auto date = parseTime(*text, layout))
            return date;
    }
    return std::nullopt;
}

Result<List, DERError> parseLevel(DERCursor& cursor, int depth);

void decodeValue(DERObject& element, Universal type, const Data& content, int depth)
{
    switch (type) {
    case Universal::boolean:
        if (!content.empty())
            element.value = content.front() != 0;
        break;
    case Universal::integer: {
        const auto significant = std::find_if(content.begin(), content.end(), [](std::uint8_t b) { return b != 0; });
        element.value = Data(significant, content.end());
        break;
    }
    case Universal::bitString:
        element.value = content.empty() ? Data{} : Data(content.begin() + 1, content.end());
        break;
    case Universal::octetString: {
        DERCursor inner(content);
        if (auto children = parseLevel(inner, depth + 1); children.isSuccess()) {
            element.children = std::move(children).value();
        } else if (auto text = utf8Text(content)) {
            element.value = std::move(*text);
        } else {
            element.value = content;
        }
        break;
    }
    case Universal::objectIdentifier:
        if (auto oid = decodeOID(content))
            element.value = std::move(*oid);
        break;
    case Universal::utf8String:
    case Universal::numericString:
    case Universal::printableString:
    case Universal::generalString:
        if (auto text = utf8Text(content))
            element.value = std::move(*text);
        break;
    case Universal::ia5String:
    case Universal::visibleString:
        if (auto text = asciiText(content))
            element.value = std::move(*text);
        break;
    case Universal::utcTime:
        if (auto date = decodeDate(content, {TimeLayout::utcWithSeconds, TimeLayout::utcWithoutSeconds}))
            element.value = *date;
        break;
    case Universal::generalizedTime:
        if (auto date = decodeDate(content, {TimeLayout::generalized}))
            element.value = *date;
        break;
    case Universal::bmpString:
        if (auto text = utf16Text(content))
            element.value = std::move(*text);
        break;
    case Universal::t61String:
    case Universal::sequence:
    case Universal::set:
        element.value = content;
        break;
    case Universal::null:
    case Universal::endOfContent:
        break;
    }
}

Result<List, DERError> parseLevel(DERCursor& cursor, int depth)
{
    using Outcome = Result<List, DERError>;
    if (depth >= DERObject::maximumDepth)
        return Outcome::failure(DERError::parseError);
    List elements;
    while (const auto identifier = cursor.take()) {
        auto element = std::make_shared<DERObject>();
        const ASN1Tag tag{*identifier};
        element->tag = tag;
        auto content = readContent(cursor);
        if (content.isFailure())
            return Outcome::failure(content.error());

        if (tag.isConstructed()) {
            // Empty content: the indefinite-length form (or a definite zero), whose elements
            // follow in the enclosing bytes up to an end-of-contents element.
            DERCursor inner(content.value());
            auto children = parseLevel(content.value().empty() ? cursor : inner, depth + 1);
            if (children.isFailure())
                return children;
            for (const auto& child : children.value())
                child->parent = element;
            element->children = std::move(children).value();
            element->rawValue = std::move(content).value();
        } else if (tag.tagClass() != ASN1Tag::TagClass::universal) {
            auto text = utf8Text(content.value());
            if (text)
                element->value = std::move(*text);
            else
                element->value = std::move(content).value();
        } else {
            element->rawValue = std::move(content).value();
            const auto type = tag.universalTag();
            if (!type || *type == Universal::endOfContent)
                return Outcome::success(std::move(elements));
            decodeValue(*element, *type, *element->rawValue, depth);
        }
        elements.push_back(std::move(element));
    }
    return Outcome::success(std::move(elements));
}

std::shared_ptr<DERObject> findIn(const DERObject& element, std::string_view oid)
{
    if (!element.children)
        return nullptr;
    for (const auto& child : *element.children) {
        if (child->tag && child->tag->number() == static_cast<std::uint8_t>(Universal::objectIdentifier)) {
            if (const auto* text = child->text(); text && *text == oid)
                return child;
        }
        if (auto found = findIn(*child, oid))
            return found;
    }
    return nullptr;
}
} // namespace

Result<List, DERError> DERObject::parse(DERCursor& cursor)
{
    return parseLevel(cursor, 0);
}

Result<List, DERError> DERObject::parse(std::span<const std::uint8_t> bytes)
{
    DERCursor cursor(bytes);
    return parse(cursor);
}

std::shared_ptr<DERObject> DERObject::findOID(std::string_view oid) const
{
    return findIn(*this, oid);
}

const std::string* DERObject::text() const
{
    return value ? std::get_if<std::string>(&*value) : nullptr;
}

const Data* DERObject::bytes() const
{
    return value ? std::get_if<Data>(&*value) : nullptr;
}

std::optional<std::chrono::system_clock::time_point> DERObject::date() const
{
    const auto* date = value ? std::get_if<Date>(&*value) : nullptr;
    return date ? std::optional(*date) : std::nullopt;
}

std::shared_ptr<DERObject> DERObject::child(std::size_t index) const
{
    if (!children || index >= children->size())
        return nullptr;
    return (*children)[index];
}

std::optional<std::uint64_t> integerValue(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > 8)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const auto byte : bytes)
        value = (value << 8) | byte;
    return value;
}

std::optional<std::string> decodeOID(std::span<const std::uint8_t> content)
{
    if (content.empty())
        return std::string();
    std::string text = std::to_string(content[0] / 40) + "." + std::to_string(content[0] % 40);
    std::uint64_t arc = 0;
    for (const auto byte : content.subspan(1)) {
        // A wrapped arc could read as another identifier (2.5.4.3 from a longer one).
        if (arc > (std::numeric_limits<std::uint64_t>::max() >> 7))
            return std::nullopt;
        arc = (arc << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0) {
            text += '.';
            text += std::to_string(arc);
            arc = 0;
        }
    }
    return text;
}

} // namespace foundation
