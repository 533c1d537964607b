#include "tools/certificates/CertificateMaker.h"

#include <atomic>
#include <memory>
#include <stdexcept>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace tools::certificates {

namespace {
template <typename T, void (*Free)(T*)> struct Deleter {
    void operator()(T* pointer) const { Free(pointer); }
};
template <typename T, void (*Free)(T*)> using Owned = std::unique_ptr<T, Deleter<T, Free>>;

void require(bool condition, const char* what)
{
    if (!condition)
        throw std::runtime_error(std::string("OpenSSL failed: ") + what);
}

Owned<EVP_PKEY, EVP_PKEY_free> makeKey(CertificateRequest::Key key)
{
    switch (key) {
    case CertificateRequest::Key::ecP256:
        return Owned<EVP_PKEY, EVP_PKEY_free>(EVP_EC_gen("P-256"));
    case CertificateRequest::Key::ecP384:
        return Owned<EVP_PKEY, EVP_PKEY_free>(EVP_EC_gen("P-384"));
    case CertificateRequest::Key::rsa:
        return Owned<EVP_PKEY, EVP_PKEY_free>(EVP_RSA_gen(1024));
    }
    return nullptr;
}

const EVP_MD* digest(CertificateRequest::Digest digest)
{
    switch (digest) {
    case CertificateRequest::Digest::sha1:
        return EVP_sha1();
    case CertificateRequest::Digest::sha256:
        return EVP_sha256();
    case CertificateRequest::Digest::sha384:
        return EVP_sha384();
    }
    return EVP_sha256();
}

void fillName(X509_NAME* name, const CertificateRequest::Name& entries)
{
    for (const auto& [field, value] : entries) {
        require(X509_NAME_add_entry_by_txt(name, field.c_str(), MBSTRING_UTF8,
                    reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0)
                == 1,
            "name entry");
    }
}
} // namespace

MadeCertificate makeCertificate(const CertificateRequest& request)
{
    Owned<EVP_PKEY, EVP_PKEY_free> key;
    if (request.privateKeyPEM.empty()) {
        key = makeKey(request.key);
    } else {
        Owned<BIO, BIO_free_all> text(
            BIO_new_mem_buf(request.privateKeyPEM.data(), static_cast<int>(request.privateKeyPEM.size())));
        key.reset(PEM_read_bio_PrivateKey(text.get(), nullptr, nullptr, nullptr));
    }
    require(key != nullptr, "key");
    Owned<X509, X509_free> certificate(X509_new());
    require(X509_set_version(certificate.get(), request.version1 ? X509_VERSION_1 : X509_VERSION_3) == 1, "version");

    BIGNUM* serialNumber = nullptr;
    require(BN_hex2bn(&serialNumber, request.serialHex.c_str()) != 0, "serial");
    Owned<BIGNUM, BN_free> serial(serialNumber);
    require(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get())) != nullptr, "serial");

    Owned<ASN1_TIME, ASN1_TIME_free> start(ASN1_TIME_set(nullptr, request.notBefore));
    Owned<ASN1_TIME, ASN1_TIME_free> end(ASN1_TIME_set(nullptr, request.notAfter));
    require(X509_set1_notBefore(certificate.get(), start.get()) == 1, "notBefore");
    require(X509_set1_notAfter(certificate.get(), end.get()) == 1, "notAfter");

    fillName(X509_get_subject_name(certificate.get()), request.subject);
    require(X509_set_pubkey(certificate.get(), key.get()) == 1, "public key");
    Owned<X509, X509_free> signerCertificate;
    Owned<EVP_PKEY, EVP_PKEY_free> signerKey;
    if (request.signer) {
        const unsigned char* cursor = request.signer->der.data();
        signerCertificate.reset(d2i_X509(nullptr, &cursor, static_cast<long>(request.signer->der.size())));
        Owned<BIO, BIO_free_all> keyText(BIO_new_mem_buf(
            request.signer->privateKeyPEM.data(), static_cast<int>(request.signer->privateKeyPEM.size())));
        signerKey.reset(PEM_read_bio_PrivateKey(keyText.get(), nullptr, nullptr, nullptr));
        require(signerCertificate && signerKey, "signer");
        require(X509_set_issuer_name(certificate.get(), X509_get_subject_name(signerCertificate.get())) == 1, "issuer");
    } else {
        fillName(X509_get_issuer_name(certificate.get()), request.issuer);
    }
    X509V3_CTX extensions;
    X509V3_set_ctx_nodb(&extensions);
    X509V3_set_ctx(&extensions, signerCertificate ? signerCertificate.get() : certificate.get(), certificate.get(),
        nullptr, nullptr, 0);
    const auto addExtension = [&](int nid, const std::string& value) {
        Owned<X509_EXTENSION, X509_EXTENSION_free> extension(
            X509V3_EXT_conf_nid(nullptr, &extensions, nid, value.c_str()));
        require(extension && X509_add_ext(certificate.get(), extension.get(), -1) == 1, "extension");
    };
    if (request.certificateAuthority)
        addExtension(NID_basic_constraints, "critical,CA:TRUE");
    if (!request.subjectAltNames.empty()) {
        std::string names;
        for (const auto& name : request.subjectAltNames)
            names += (names.empty() ? "" : ",") + name;
        addExtension(NID_subject_alt_name, names);
    }

    if (request.keyUsage) {
        Owned<ASN1_BIT_STRING, ASN1_BIT_STRING_free> bits(ASN1_BIT_STRING_new());
        for (const int bit : *request.keyUsage)
            require(ASN1_BIT_STRING_set_bit(bits.get(), bit, 1) == 1, "key usage bit");
        require(
            X509_add1_ext_i2d(certificate.get(), NID_key_usage, bits.get(), 1, X509V3_ADD_DEFAULT) == 1, "key usage");
    }
    require(X509_sign(certificate.get(), signerKey ? signerKey.get() : key.get(), digest(request.digest)) > 0, "sign");

    MadeCertificate made;
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate.get(), &der);
    require(length > 0, "DER");
    made.der.assign(der, der + length);
    OPENSSL_free(der);

    Owned<BIO, BIO_free_all> memory(BIO_new(BIO_s_mem()));
    require(PEM_write_bio_X509(memory.get(), certificate.get()) == 1, "PEM");
    char* text = nullptr;
    const long size = BIO_get_mem_data(memory.get(), &text);
    made.pem.assign(text, static_cast<std::size_t>(size));

    const ASN1_BIT_STRING* signature = nullptr;
    X509_get0_signature(&signature, nullptr, certificate.get());
    made.signature.assign(
        ASN1_STRING_get0_data(signature), ASN1_STRING_get0_data(signature) + ASN1_STRING_length(signature));

    Owned<BIO, BIO_free_all> keyMemory(BIO_new(BIO_s_mem()));
    require(
        PEM_write_bio_PrivateKey(keyMemory.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1, "key PEM");
    char* keyText = nullptr;
    const long keySize = BIO_get_mem_data(keyMemory.get(), &keyText);
    made.privateKeyPEM.assign(keyText, static_cast<std::size_t>(keySize));
    return made;
}

CertificateChain makeChain(const ChainRequest& request)
{
    // Every chain's authorities have names of their own, so that a verifier trusting several
    // roots finds the right issuer.
    static std::atomic<int> chains{0};
    const std::string number = std::to_string(++chains);
    const std::time_t now = std::time(nullptr);
    const CertificateRequest::Name organization{{"O", request.organization}, {"C", "CH"}};
    const auto named = [&](const std::string& commonName) {
        auto name = organization;
        name.emplace_back("CN", commonName);
        return name;
    };
    CertificateChain chain;
    CertificateRequest root;
    root.subject = named(request.rootCommonName.empty() ? "Test Root CA " + number : request.rootCommonName);
    root.issuer = root.subject;
    root.certificateAuthority = true;
    root.notBefore = now - 86400;
    root.notAfter = now + 30 * 86400;
    chain.root = makeCertificate(root);

    CertificateRequest intermediate = root;
    intermediate.subject = named("Test Intermediate CA " + number);
    intermediate.serialHex = "02";
    intermediate.signer = &chain.root;
    chain.intermediate = makeCertificate(intermediate);

    CertificateRequest leaf;
    leaf.key = request.leafKey;
    leaf.subject = named(request.leafCommonName);
    leaf.serialHex = "03";
    leaf.subjectAltNames = request.leafNames;
    leaf.notBefore = request.leafNotBefore ? request.leafNotBefore : now - 86400;
    leaf.notAfter = request.leafNotAfter ? request.leafNotAfter : now + 86400;
    leaf.signer = &chain.intermediate;
    chain.leaf = makeCertificate(leaf);
    return chain;
}

namespace {
template <typename T> T* readPEM(const std::string& text, T* (*read)(BIO*, T**, pem_password_cb*, void*))
{
    BIO* memory = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
    T* value = read(memory, nullptr, nullptr, nullptr);
    BIO_free(memory);
    return value;
}
} // namespace

bool useServerChain(ssl_ctx_st& context, const CertificateChain& chain)
{
    X509* leaf = readPEM<X509>(chain.leaf.pem, PEM_read_bio_X509);
    X509* intermediate = readPEM<X509>(chain.intermediate.pem, PEM_read_bio_X509);
    EVP_PKEY* key = readPEM<EVP_PKEY>(chain.leaf.privateKeyPEM, PEM_read_bio_PrivateKey);
    const bool ready = leaf && intermediate && key && SSL_CTX_use_certificate(&context, leaf) == 1
        && SSL_CTX_add_extra_chain_cert(&context, intermediate) == 1 // takes the intermediate
        && SSL_CTX_use_PrivateKey(&context, key) == 1;
    X509_free(leaf);
    EVP_PKEY_free(key);
    return ready;
}

} // namespace tools::certificates
