#include "foundation/certificates/TLSCertificate.h"

#include <algorithm>
#include <limits>

#include "foundation/extensions/Base64.h"
#include "foundation/extensions/StringExtensions.h"
#include "foundation/keychain/Keychain.h"
#include "platform/time/Clock.h"

namespace foundation {

namespace {
constexpr std::string_view beginMarker = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view endMarker = "-----END CERTIFICATE-----";

std::string_view textOf(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The DER bytes of the certificate blocks of PEM text (several blocks give one body). Lines
// are compared whole and the body must be strict Base64, so stray spaces fail.
std::optional<Data> derFromPEM(std::span<const std::uint8_t> pem)
{
    if (!std::all_of(pem.begin(), pem.end(), [](std::uint8_t byte) { return byte < 0x80; }))
        return std::nullopt;
    const std::string_view text = textOf(pem);
    if (text.find(beginMarker) == std::string_view::npos)
        return std::nullopt;
    std::string body;
    bool inside = false;
    for (const auto& line : lines(text)) {
        if (line == endMarker)
            inside = false;
        else if (inside)
            body += line;
        else if (line == beginMarker)
            inside = true;
    }
    return base64Decoded(body);
}

std::optional<std::string> textValue(const std::shared_ptr<DERObject>& element)
{
    const auto* text = element ? element->text() : nullptr;
    return text ? std::optional(*text) : std::nullopt;
}

std::optional<std::string> algorithmName(const std::optional<std::string>& oid)
{
    const auto& names = algorithmNamesByOID();
    const auto found = names.find(oid.value_or(""));
    return found != names.end() ? std::optional(found->second) : std::nullopt;
}
} // namespace

const std::unordered_map<std::string, std::string>& algorithmNamesByOID()
{
    static const std::unordered_map<std::string, std::string> names{
        {"1.2.840.10045.3.1.7", "prime256v1"},
        {"1.2.840.10045.4.3.2", "ecdsaWithSHA256"},
        {"1.2.840.10045.4.3.4", "ecdsaWithSHA512"},
        {"1.2.840.113549.1.1.1", "rsaEncryption"},
        {"1.2.840.113549.1.1.4", "md5WithRSAEncryption"},
        {"1.2.840.113549.1.1.5", "sha1WithRSAEncryption"},
        {"1.2.840.113549.1.1.11", "sha256WithRSAEncryption"},
    };
    return names;
}

std::optional<std::string> TLSPublicKey::algorithmOID() const
{
    if (!keyBlock_)
        return std::nullopt;
    const auto identifier = keyBlock_->child(0);
    return textValue(identifier ? identifier->child(0) : nullptr);
}

std::optional<std::string> TLSPublicKey::algorithmName() const
{
    return foundation::algorithmName(algorithmOID());
}

Result<TLSCertificate, DERError> TLSCertificate::fromDER(std::span<const std::uint8_t> der)
{
    using Outcome = Result<TLSCertificate, DERError>;
    auto elements = DERObject::parse(der);
    if (elements.isFailure())
        return Outcome::failure(elements.error());
    auto list = std::move(elements).value();
    if (list.empty())
        return Outcome::failure(DERError::parseError);
    auto block = list.front()->child(0);
    if (!block)
        return Outcome::failure(DERError::parseError);
    return Outcome::success(TLSCertificate(std::move(list), std::move(block)));
}

Result<TLSCertificate, DERError> TLSCertificate::fromPEM(std::span<const std::uint8_t> pem)
{
    const auto der = derFromPEM(pem);
    if (!der)
        return Result<TLSCertificate, DERError>::failure(DERError::parseError);
    return fromDER(*der);
}

Result<TLSCertificate, DERError> TLSCertificate::fromData(std::span<const std::uint8_t> data)
{
    const std::string_view text = textOf(data);
    if (isValidUtf8(text) && text.find(beginMarker) != std::string_view::npos)
        return fromPEM(data);
    return fromDER(data);
}

bool TLSCertificate::isCurrentlyValid() const
{
    const auto now = platform::Clock::current().now();
    const auto start = notBefore();
    const auto end = notAfter();
    return start && end && *start < now && now < *end;
}

std::optional<std::int64_t> TLSCertificate::version() const
{
    const auto leaf = firstLeafValue(*derBlock_);
    const auto* bytes = leaf ? std::get_if<Data>(&*leaf) : nullptr;
    if (!bytes)
        return std::nullopt;
    const auto stored = integerValue(*bytes);
    if (!stored || *stored >= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return static_cast<std::int64_t>(*stored) + 1;
}

std::optional<Data> TLSCertificate::serialNumber() const
{
    const auto serial = derBlock_->child(1);
    const auto* bytes = serial ? serial->bytes() : nullptr;
    return bytes ? std::optional(*bytes) : std::nullopt;
}

std::optional<TLSCertificate::Date> TLSCertificate::notBefore() const
{
    const auto validity = derBlock_->child(4);
    const auto start = validity ? validity->child(0) : nullptr;
    return start ? start->date() : std::nullopt;
}

std::optional<TLSCertificate::Date> TLSCertificate::notAfter() const
{
    const auto validity = derBlock_->child(4);
    const auto end = validity ? validity->child(1) : nullptr;
    return end ? end->date() : std::nullopt;
}

std::optional<Data> TLSCertificate::signature() const
{
    const auto bits = der_.front()->child(2);
    const auto* bytes = bits ? bits->bytes() : nullptr;
    return bytes ? std::optional(*bytes) : std::nullopt;
}

std::optional<std::string> TLSCertificate::signatureAlgorithmName() const
{
    return algorithmName(signatureAlgorithmOID());
}

std::optional<std::string> TLSCertificate::signatureAlgorithmOID() const
{
    const auto identifier = derBlock_->child(2);
    return textValue(identifier ? identifier->child(0) : nullptr);
}

std::optional<std::string> TLSCertificate::subjectOrganizationalUnit() const
{
    return subjectValue(SubjectOID::organizationalUnitName);
}

std::optional<std::string> TLSCertificate::subjectOrganization() const
{
    return subjectValue(SubjectOID::organizationName);
}

std::optional<std::string> TLSCertificate::subjectCommonName() const
{
    return subjectValue(SubjectOID::commonName);
}

std::optional<TLSPublicKey> TLSCertificate::publicKey() const
{
    auto keyInfo = derBlock_->child(6);
    if (!keyInfo)
        return std::nullopt;
    return TLSPublicKey(std::move(keyInfo));
}

std::optional<std::string> TLSCertificate::nameText(std::size_t position) const
{
    const auto name = derBlock_->child(position);
    if (!name)
        return std::nullopt;
    return distinguishedNameText(*name);
}

std::optional<std::string> TLSCertificate::issuerDistinguishedName() const
{
    return nameText(3);
}

std::optional<std::string> TLSCertificate::subjectDistinguishedName() const
{
    return nameText(5);
}

std::vector<std::string> TLSCertificate::issuerAttributeOIDs() const
{
    std::vector<std::string> types;
    const auto issuer = derBlock_->child(3);
    if (!issuer || !issuer->children)
        return types;
    for (const auto& name : *issuer->children) {
        const auto leaf = firstLeafValue(*name);
        if (const auto* text = leaf ? std::get_if<std::string>(&*leaf) : nullptr)
            types.push_back(*text);
    }
    return types;
}

std::vector<bool> TLSCertificate::keyUsage() const
{
    const auto type = derBlock_->findOID(rawValue(KnownOID::keyUsage));
    if (!type)
        return {};
    std::uint8_t usage = 0;
    const auto extension = type->parent.lock();
    const auto value
        = extension && extension->children && !extension->children->empty() ? extension->children->back() : nullptr;
    const auto bits = value ? value->child(0) : nullptr;
    if (const auto* bytes = bits ? bits->bytes() : nullptr; bytes && !bytes->empty())
        usage = bytes->front();
    std::vector<bool> flags(8);
    for (int i = 0; i < 8; ++i)
        flags[i] = (usage >> (7 - i)) & 1;
    return flags;
}

std::optional<std::string> TLSCertificate::nameValue(std::size_t position, std::string_view oid) const
{
    const auto name = derBlock_->child(position);
    const auto* value = name ? attributeValue(*name, oid) : nullptr;
    return value ? std::optional(*value) : std::nullopt;
}

std::optional<std::string> TLSCertificate::issuerValue(std::string_view oid) const
{
    return nameValue(3, oid);
}

std::optional<std::string> TLSCertificate::subjectValue(std::string_view oid) const
{
    return nameValue(5, oid);
}

std::optional<DERValue> TLSCertificate::firstLeafValue(const DERObject& element)
{
    const DERObject* current = &element;
    while (const auto first = current->child(0))
        current = first.get();
    return current->value;
}

} // namespace foundation
