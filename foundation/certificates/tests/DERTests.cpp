#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/certificates/DERObject.h"
#include "foundation/certificates/OIDs.h"

using namespace foundation;

namespace {

Data hex(std::string_view text)
{
    Data bytes;
    std::string digits;
    for (char c : text) {
        if (c != ' ')
            digits.push_back(c);
    }
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string describe(const DERValue& value)
{
    if (const auto* flag = std::get_if<bool>(&value))
        return *flag ? "true" : "false";
    if (const auto* bytes = std::get_if<Data>(&value))
        return "x" + hexString(*bytes);
    if (const auto* text = std::get_if<std::string>(&value))
        return "\"" + *text + "\"";
    const auto date = std::get<std::chrono::system_clock::time_point>(value);
    if (date == std::chrono::system_clock::time_point::max())
        return "@max";
    return "@" + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count());
}

// "30(r:020105)[02=x05(r:05)]": tag, value, raw content, children.
std::string describe(const DERObject::List& elements)
{
    std::string text;
    for (const auto& element : elements) {
        if (!text.empty())
            text += " ";
        char tag[3];
        std::snprintf(tag, sizeof tag, "%02x", element->tag->rawValue);
        text += tag;
        if (element->value)
            text += "=" + describe(*element->value);
        if (element->rawValue)
            text += "(r:" + hexString(*element->rawValue) + ")";
        if (element->children)
            text += "[" + describe(*element->children) + "]";
    }
    return text;
}

std::string parsed(std::string_view input)
{
    const auto result = DERObject::parse(hex(input));
    return result.isSuccess() ? describe(result.value()) : "error: " + description(result.error());
}

Data tlv(std::uint8_t tag, const Data& content)
{
    Data bytes{tag};
    if (content.size() < 0x80) {
        bytes.push_back(static_cast<std::uint8_t>(content.size()));
    } else {
        bytes.push_back(0x82);
        bytes.push_back(static_cast<std::uint8_t>(content.size() >> 8));
        bytes.push_back(static_cast<std::uint8_t>(content.size()));
    }
    bytes.insert(bytes.end(), content.begin(), content.end());
    return bytes;
}

Data concatenated(std::initializer_list<Data> parts)
{
    Data bytes;
    for (const auto& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

std::string repeated(std::string_view part, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += part;
    return text;
}

// One relative distinguished name: SET { SEQUENCE { type, value } }.
Data attribute(std::string_view oidContent, std::uint8_t valueTag, std::string_view value)
{
    return tlv(0x31, tlv(0x30, concatenated({tlv(0x06, hex(oidContent)), tlv(valueTag, dataOf(value))})));
}

} // namespace

TEST(DERTests, ElementsAndValues)
{
    const struct {
        std::string input;
        std::string tree;
    } cases[] = {
        {"", ""},
        {"30 03 02 01 05", "30(r:020105)[02=x05(r:05)]"},
        {"02 02 00 FF", "02=xff(r:00ff)"},
        {"02 01 00", "02=x(r:00)"},
        {"02 03 00 00 00", "02=x(r:000000)"},
        // Indefinite length: the children follow up to the end-of-contents octets.
        {"30 80 02 01 01 00 00 02 01 02", "30(r:)[02=x01(r:01)] 02=x02(r:02)"},
        {"30 00 02 01 01", "30(r:)[02=x01(r:01)]"},
        // Unknown universal types stop their level quietly.
        {"0A 01 00 02 01 01", ""},
        {"02 01 01 0A 01 00 02 01 02", "02=x01(r:01)"},
        {"30 05 02 01 01 0A 00 02 01 02", "30(r:0201010a00)[02=x01(r:01)] 02=x02(r:02)"},
        {"06 03 55 04 03", "06=\"2.5.4.3\"(r:550403)"},
        {"06 00", "06=\"\"(r:)"},
        {"06 09 2A 86 48 86 F7 0D 01 01 0B", "06=\"1.2.840.113549.1.1.11\"(r:2a864886f70d01010b)"},
        {"06 02 2A 86", "06=\"1.2\"(r:2a86)"},
        // An arc beyond 64 bits does not decode (it would wrap into another identifier).
        {"06 0C 55 04 82 80 80 80 80 80 80 80 80 03", "06(r:550482808080808080808003)"},
        {"17 0D 39 39 31 32 33 31 32 33 35 39 35 39 5A", "17=@946684799(r:3939313233313233353935395a)"},
        {"17 0B 39 39 31 32 33 31 32 33 35 39 5A", "17=@946684740(r:393931323331323335395a)"},
        {"17 11 39 39 31 32 33 31 32 33 35 39 35 39 2B 30 31 30 30",
            "17=@946681199(r:3939313233313233353935392b30313030)"},
        {"17 0D 34 39 30 31 30 31 30 30 30 30 30 30 5A", "17=@2493072000(r:3439303130313030303030305a)"},
        {"17 0D 39 39 31 33 33 31 32 33 35 39 35 39 5A", "17(r:3939313333313233353935395a)"},
        {"17 0E 39 39 31 32 33 31 32 33 35 39 35 39 5A 5A", "17(r:3939313233313233353935395a5a)"},
        {"18 0F 32 30 35 31 30 31 30 31 30 30 30 30 30 30 5A", "18=@2556144000(r:32303531303130313030303030305a)"},
        {"18 0F 39 39 39 39 31 32 33 31 32 33 35 39 35 39 5A", "18=@max(r:39393939313233313233353935395a)"},
        {"01 01 FF", "01=true(r:ff)"},
        {"01 01 00", "01=false(r:00)"},
        {"01 00", "01(r:)"},
        {"03 02 07 80", "03=x80(r:0780)"},
        {"03 00", "03=x(r:)"},
        {"05 00", "05(r:)"},
        {"0C 02 C3 A9", "0c=\"\xc3\xa9\"(r:c3a9)"},
        {"0C 01 FF", "0c(r:ff)"},
        {"13 02 68 69", "13=\"hi\"(r:6869)"},
        {"16 01 E9", "16(r:e9)"},
        {"1A 02 68 69", "1a=\"hi\"(r:6869)"},
        {"1E 04 00 68 00 E9", "1e=\"h\xc3\xa9\"(r:006800e9)"},
        {"1E 06 FF FE 68 00 69 00", "1e=\"hi\"(r:fffe68006900)"},
        {"1E 04 D8 3D DE 00", "1e=\"\xf0\x9f\x98\x80\"(r:d83dde00)"},
        {"1E 02 DC 00", "1e(r:dc00)"},
        {"1E 03 00 68 00", "1e(r:006800)"},
        {"14 01 41", "14=x41(r:41)"},
        {"10 01 41", "10=x41(r:41)"},
        // An OCTET STRING whose content reads as DER holds it as children; otherwise its value.
        {"04 03 02 01 07", "04(r:020107)[02=x07(r:07)]"},
        {"04 02 41 42", "04=\"AB\"(r:4142)"},
        {"04 03 02 05 FF", "04=x0205ff(r:0205ff)"},
        {"04 02 30 FF", "04(r:30ff)[30(r:)[]]"},
        {"04 00", "04(r:)[]"},
        {"80 03 61 62 63", "80=\"abc\""},
        {"81 01 FF", "81=xff"},
        {"A0 03 02 01 02", "a0(r:020102)[02=x02(r:02)]"},
        // Long-form lengths; missing length octets are skipped; more than eight count as 0.
        {"04 81 02 41 42", "04=\"AB\"(r:4142)"},
        {"30 82 00 03 02 01 05", "30(r:020105)[02=x05(r:05)]"},
        {"02", "02=x(r:)"},
        {"02 89 01 01 01 01 01 01 01 01 01 02 01 03", "02=x(r:) 02=x03(r:03)"},
        {"02 05 01 02", "error: No buffer space available"},
        {"02 82 01", "error: No buffer space available"},
        {"30 03 02 05 01", "error: No buffer space available"},
        {"04 84 FF FF FF FF", "error: No buffer space available"},
        {"04 88 FF FF FF FF FF FF FF FF 00", "error: No buffer space available"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(parsed(test.input), test.tree) << test.input;
}

TEST(DERTests, NestingIsBounded)
{
    const int limit = DERObject::maximumDepth;
    EXPECT_EQ(parsed(repeated("30 80 ", limit - 1)).substr(0, 8), "30(r:)[3");
    EXPECT_EQ(parsed(repeated("30 80 ", limit)), "error: Unable to parse data");
    EXPECT_EQ(parsed(repeated("30 80 ", 100'000)), "error: Unable to parse data");

    // Too deep inside an OCTET STRING: the content stays bytes, the reading goes on.
    Data nested = hex(repeated("30 80 ", limit));
    const auto result = DERObject::parse(concatenated({tlv(0x04, nested), hex("02 01 09")}));
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(result.value().size(), 2u);
    EXPECT_EQ(result.value()[0]->bytes() ? *result.value()[0]->bytes() : Data{}, nested);
}

TEST(DERTests, ParentsAreWeakLinksToConstructedElements)
{
    auto result = DERObject::parse(hex("30 08 02 01 01 04 03 02 01 07"));
    ASSERT_TRUE(result.isSuccess());
    auto sequence = result.value().front();
    EXPECT_TRUE(sequence->parent.expired());
    const auto integer = sequence->child(0);
    const auto octets = sequence->child(1);
    EXPECT_EQ(integer->parent.lock(), sequence);
    EXPECT_EQ(octets->parent.lock(), sequence);
    // Elements read from inside an OCTET STRING have no parent.
    const auto inner = octets->child(0);
    ASSERT_TRUE(inner);
    EXPECT_TRUE(inner->parent.expired());
    EXPECT_FALSE(sequence->child(2));

    // The tree is owned from the top: a child kept alone does not keep its parent.
    result = DERObject::parse(Data{});
    std::weak_ptr<DERObject> watched = sequence;
    EXPECT_FALSE(watched.expired());
    sequence.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(integer->parent.expired());
}

TEST(DERTests, FindOIDSearchesDescendantsDepthFirst)
{
    // SEQUENCE { SEQUENCE { OID 2.5.4.3, [6] "2.5.4.6" }, OID 2.5.4.3, INTEGER }
    const Data bytes = tlv(0x30,
        concatenated({tlv(0x30, concatenated({tlv(0x06, hex("55 04 03")), tlv(0x86, dataOf("2.5.4.6"))})),
            tlv(0x06, hex("55 04 03")), tlv(0x02, hex("01"))}));
    const auto result = DERObject::parse(bytes);
    ASSERT_TRUE(result.isSuccess());
    const auto& root = *result.value().front();

    const auto first = root.findOID("2.5.4.3");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, root.child(0)->child(0));
    EXPECT_EQ(root.findOID("2.5.4.6"), root.child(0)->child(1));
    EXPECT_FALSE(root.findOID("2.5.4.10"));
    // The element itself is not tested.
    EXPECT_FALSE(root.child(1)->findOID("2.5.4.3"));
}

TEST(DERTests, DistinguishedNameText)
{
    const struct {
        Data name;
        std::string text;
    } cases[] = {
        {tlv(0x30,
             concatenated({attribute("55 04 06", 0x13, "US"), attribute("55 04 0A", 0x0C, "Acme, Inc"),
                 attribute("55 04 03", 0x0C, "host.example")})),
            "CN=host.example, O=\"Acme, Inc\", C=US"},
        // Each type once (its first value); unknown types left out; e-mail last.
        {tlv(0x30,
             concatenated({attribute("2A 86 48 86 F7 0D 01 09 01", 0x16, "ops@example.com"),
                 attribute("55 04 03", 0x0C, "first"), attribute("55 04 03", 0x0C, "second"),
                 attribute("55 04 0F", 0x0C, "Private Organization"), attribute("55 04 07", 0x0C, "a=b")})),
            "CN=first, L=\"a=b\", E=ops@example.com"},
        {tlv(0x30, attribute("55 04 0F", 0x0C, "Private Organization")), ""},
        {tlv(0x30, Data{}), ""},
        // A value that is not text writes the type alone.
        {tlv(0x30, tlv(0x31, tlv(0x30, concatenated({tlv(0x06, hex("55 04 03")), tlv(0x02, hex("05"))})))), "CN="},
    };
    for (const auto& test : cases) {
        const auto result = DERObject::parse(test.name);
        ASSERT_TRUE(result.isSuccess());
        EXPECT_EQ(distinguishedNameText(*result.value().front()), test.text);
    }
}

TEST(DERTests, TagsAndIdentifiers)
{
    EXPECT_EQ(ASN1Tag{0xA3}.tagClass(), ASN1Tag::TagClass::contextSpecific);
    EXPECT_TRUE(ASN1Tag{0xA3}.isConstructed());
    EXPECT_EQ(ASN1Tag{0x30}.universalTag(), ASN1Tag::UniversalTag::sequence);
    EXPECT_EQ(ASN1Tag{0x0A}.universalTag(), std::nullopt);
    EXPECT_EQ(ASN1Tag{0x1F}.universalTag(), std::nullopt);
    EXPECT_EQ(ASN1Tag::tagClass(0xC0), ASN1Tag::TagClass::privateClass);
    EXPECT_EQ(ASN1Tag::tagClass(0x20), std::nullopt);

    EXPECT_EQ(fromRawValue<SubjectOID>("2.5.4.3"), SubjectOID::commonName);
    EXPECT_EQ(fromRawValue<SubjectOID>("2.5.4.3 "), std::nullopt);
    EXPECT_EQ(rawValue(SubjectOID::stateOrProvinceName), "2.5.4.8");
    EXPECT_EQ(allCases<KnownOID>().size(), 53u);
    EXPECT_EQ(rawValue(KnownOID::keyUsage), "2.5.29.15");
    EXPECT_EQ(description(DERError::badOID), "Object identifier doesn't exist");

    EXPECT_EQ(integerValue(hex("")), 0u);
    EXPECT_EQ(integerValue(hex("01 00")), 256u);
    EXPECT_EQ(integerValue(hex("FF FF FF FF FF FF FF FF")), UINT64_MAX);
    EXPECT_EQ(integerValue(hex("01 00 00 00 00 00 00 00 00")), std::nullopt);
}
