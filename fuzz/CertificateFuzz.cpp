// Certificates and the DER reader under them: any bytes read as a tree of elements or fail,
// within the nesting limit; any bytes make a certificate (PEM or DER) or fail, and every
// accessor of a certificate answers.
#include <span>

#include "foundation/certificates/DERObject.h"
#include "foundation/certificates/TLSCertificate.h"
#include "fuzz/FuzzSupport.h"

namespace {

using foundation::DERObject;

void checkElements(const DERObject::List& elements, const DERObject* parent, std::size_t inputSize, int depth)
{
    fuzz::check(depth < DERObject::maximumDepth, "the tree nests no deeper than the limit");
    for (const auto& element : elements) {
        fuzz::check(element && element->tag.has_value(), "every element has its tag");
        if (parent)
            fuzz::check(element->parent.lock().get() == parent, "a constructed element's children know it");
        fuzz::check(!element->rawValue || element->rawValue->size() <= inputSize, "content lies within the input");
        const bool isIdentifier = element->tag->tagClass() == foundation::ASN1Tag::TagClass::universal
            && element->tag->number() == static_cast<std::uint8_t>(foundation::ASN1Tag::UniversalTag::objectIdentifier);
        if (isIdentifier && element->text())
            fuzz::check(foundation::decodeOID(*element->rawValue) == *element->text(), "an identifier reads the same");
        (void)element->findOID("2.5.4.3");
        (void)foundation::TLSCertificate::firstLeafValue(*element);
        if (element->children) {
            // An OCTET STRING's children have no parent: they were read from its content.
            const bool constructed = element->tag->isConstructed();
            checkElements(*element->children, constructed ? element.get() : nullptr, inputSize, depth + 1);
        }
    }
}

void checkCertificate(const foundation::TLSCertificate& certificate)
{
    fuzz::check(!certificate.der().empty(), "a certificate has its elements");
    (void)certificate.isCurrentlyValid();
    (void)certificate.version();
    (void)certificate.serialNumber();
    (void)certificate.notBefore();
    (void)certificate.notAfter();
    (void)certificate.signature();
    (void)certificate.signatureAlgorithmName();
    (void)certificate.subjectOrganizationalUnit();
    (void)certificate.subjectOrganization();
    (void)certificate.subjectCommonName();
    if (const auto key = certificate.publicKey())
        (void)key->algorithmName();
    (void)certificate.issuerDistinguishedName();
    (void)certificate.issuerAttributeOIDs();
    (void)certificate.subjectDistinguishedName();
    const auto usage = certificate.keyUsage();
    fuzz::check(usage.empty() || usage.size() == 8, "key usage has eight flags or none");
    (void)certificate.issuerValue("2.5.4.3");
    (void)certificate.subjectValue(foundation::SubjectOID::countryName);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto elements = DERObject::parse(bytes); elements.isSuccess())
        checkElements(elements.value(), nullptr, size, 0);
    if (const auto certificate = foundation::TLSCertificate::fromData(bytes); certificate.isSuccess())
        checkCertificate(certificate.value());
    return 0;
}
