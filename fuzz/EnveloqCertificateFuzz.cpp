// Enveloq's certificate facts on any bytes read as a DER and as a PEM certificate: every
// property has its label, type and value, the end of validity is a number, and the authority flag
// agrees with the basic constraints the properties show.
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "enveloq/SecurityWrapper.h"
#include "fuzz/FuzzSupport.h"

namespace {

using enveloq::SecurityWrapper;

struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using OwnedCertificate = std::unique_ptr<X509, CertificateFree>;

void checkFacts(X509* certificate)
{
    const std::set<std::string> types{"string", "data", "date", SecurityWrapper::kSecCertificatePropertyTypeURL()};
    bool constraintsSayCA = false;
    for (const auto& property : SecurityWrapper::copyProperties(certificate)) {
        fuzz::check(property.size() == 3, "a property has a label, a type and a value");
        const auto label = property.find(SecurityWrapper::kSecCertificatePropertyKeyLabel());
        const auto type = property.find("type");
        const auto value = property.find(SecurityWrapper::kSecCertificatePropertyKeyValue());
        fuzz::check(label != property.end() && type != property.end() && value != property.end(),
            "a property is keyed by the constants");
        fuzz::check(types.count(type->second) == 1, "a property's type is one of the known kinds");
        if (label->second == "Basic Constraints")
            constraintsSayCA = value->second.rfind("CA: TRUE", 0) == 0;
    }
    fuzz::check(std::isfinite(SecurityWrapper::notValidAfter(certificate)), "the end of validity is a number");
    fuzz::check(SecurityWrapper::isCA(certificate) == constraintsSayCA, "the authority flag follows the constraints");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const unsigned char* bytes = data;
    if (OwnedCertificate der{d2i_X509(nullptr, &bytes, static_cast<long>(size))})
        checkFacts(der.get());

    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(data, static_cast<int>(size)), &BIO_free);
    if (bio) {
        if (OwnedCertificate pem{PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)})
            checkFacts(pem.get());
    }
    checkFacts(nullptr);
    return 0;
}
