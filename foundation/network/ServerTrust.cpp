#include "foundation/network/ServerTrust.h"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

namespace foundation::network {

namespace {

template <typename T, void (*Free)(T*)> struct Deleter {
    void operator()(T* pointer) const { Free(pointer); }
};
using OwnedX509 = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using OwnedStore = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using OwnedStoreContext = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;
using OwnedBIO = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

void freeCertificates(STACK_OF(X509) * certificates)
{
    sk_X509_pop_free(certificates, X509_free);
}
using OwnedCertificates = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), freeCertificates>>;

OwnedX509 certificateFromDER(const Data& der)
{
    const unsigned char* cursor = der.data();
    OwnedX509 certificate(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
    // Trailing bytes mean the file was something else that happened to start like one.
    if (certificate && cursor != der.data() + der.size())
        return nullptr;
    return certificate;
}

Data derOf(X509* certificate)
{
    unsigned char* bytes = nullptr;
    const int length = i2d_X509(certificate, &bytes);
    if (length <= 0)
        return {};
    Data der(bytes, bytes + length);
    OPENSSL_free(bytes);
    return der;
}

OwnedCertificates copyOf(STACK_OF(X509) * certificates)
{
    OwnedCertificates copy(sk_X509_new_null());
    for (int i = 0; certificates && i < sk_X509_num(certificates); ++i) {
        X509* certificate = sk_X509_value(certificates, i);
        if (X509_up_ref(certificate) == 1)
            sk_X509_push(copy.get(), certificate);
    }
    return copy;
}

bool isIPAddress(const std::string& host)
{
    ASN1_OCTET_STRING* address = a2i_IPADDRESS(host.c_str());
    ASN1_OCTET_STRING_free(address);
    return address != nullptr;
}

} // namespace

struct ServerTrust::Impl {
    OwnedX509 leaf;
    OwnedCertificates presented; // leaf first
    X509_STORE* roots = nullptr; // shared with the handshake's verifier, or ownedRoots
    OwnedStore ownedRoots;
    OwnedStore anchors;
    std::optional<std::string> host;
    OwnedCertificates verified;

    ~Impl()
    {
        if (roots && roots != ownedRoots.get())
            X509_STORE_free(roots);
    }
};

std::optional<ServerTrust> ServerTrust::make(const std::vector<Data>& chain, const std::string& trustedRootsPEM)
{
    if (chain.empty())
        return std::nullopt;
    auto impl = std::make_shared<Impl>();
    impl->presented.reset(sk_X509_new_null());
    for (const auto& der : chain) {
        if (auto certificate = certificateFromDER(der))
            sk_X509_push(impl->presented.get(), certificate.release());
        else if (sk_X509_num(impl->presented.get()) == 0)
            return std::nullopt;
    }
    X509* leaf = sk_X509_value(impl->presented.get(), 0);
    X509_up_ref(leaf);
    impl->leaf.reset(leaf);

    impl->ownedRoots.reset(X509_STORE_new());
    if (trustedRootsPEM.empty()) {
        X509_STORE_set_default_paths(impl->ownedRoots.get());
    } else {
        OwnedBIO text(BIO_new_mem_buf(trustedRootsPEM.data(), static_cast<int>(trustedRootsPEM.size())));
        while (OwnedX509 root{PEM_read_bio_X509(text.get(), nullptr, nullptr, nullptr)})
            X509_STORE_add_cert(impl->ownedRoots.get(), root.get());
    }
    impl->roots = impl->ownedRoots.get();
    return ServerTrust(std::move(impl));
}

std::optional<ServerTrust> ServerTrust::fromStoreContext(X509_STORE_CTX* context)
{
    X509* leaf = X509_STORE_CTX_get0_cert(context);
    X509_STORE* roots = X509_STORE_CTX_get0_store(context);
    if (!leaf || !roots || X509_up_ref(leaf) != 1)
        return std::nullopt;
    auto impl = std::make_shared<Impl>();
    impl->leaf.reset(leaf);
    if (X509_STORE_up_ref(roots) != 1)
        return std::nullopt;
    impl->roots = roots;
    // The untrusted list as the peer sent it holds the leaf first.
    impl->presented = copyOf(X509_STORE_CTX_get0_untrusted(context));
    if (sk_X509_num(impl->presented.get()) == 0 || X509_cmp(sk_X509_value(impl->presented.get(), 0), leaf) != 0) {
        X509_up_ref(leaf);
        sk_X509_unshift(impl->presented.get(), leaf);
    }
    return ServerTrust(std::move(impl));
}

bool ServerTrust::setHostPolicy(const std::string& host)
{
    if (host.empty() || host.find('\0') != std::string::npos)
        return false;
    impl_->host = host;
    return true;
}

void ServerTrust::setAnchorCertificatesOnly(const std::vector<Data>& anchors)
{
    impl_->anchors.reset(X509_STORE_new());
    for (const auto& der : anchors) {
        if (auto certificate = certificateFromDER(der))
            X509_STORE_add_cert(impl_->anchors.get(), certificate.get());
    }
}

std::optional<std::string> ServerTrust::evaluate()
{
    impl_->verified.reset();
    OwnedStoreContext context(X509_STORE_CTX_new());
    X509_STORE* store = impl_->anchors ? impl_->anchors.get() : impl_->roots;
    if (!context || X509_STORE_CTX_init(context.get(), store, impl_->leaf.get(), impl_->presented.get()) != 1)
        return "the certificate chain could not be checked";
    X509_STORE_CTX_set_default(context.get(), "ssl_server");
    X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context.get());
    if (impl_->anchors) {
        // A pinned intermediate is an anchor of its own, as pinning by certificate means.
        X509_VERIFY_PARAM_set_flags(parameters, X509_V_FLAG_PARTIAL_CHAIN);
    }
    if (impl_->host) {
        const bool set = isIPAddress(*impl_->host)
            ? X509_VERIFY_PARAM_set1_ip_asc(parameters, impl_->host->c_str()) == 1
            : X509_VERIFY_PARAM_set1_host(parameters, impl_->host->c_str(), impl_->host->size()) == 1;
        if (!set)
            return "the host name cannot be checked";
    }
    if (X509_verify_cert(context.get()) != 1) {
        const int error = X509_STORE_CTX_get_error(context.get());
        return std::string(X509_verify_cert_error_string(error));
    }
    impl_->verified.reset(X509_STORE_CTX_get1_chain(context.get()));
    return std::nullopt;
}

std::vector<Data> ServerTrust::certificateChain() const
{
    STACK_OF(X509)* chain = impl_->verified ? impl_->verified.get() : impl_->presented.get();
    std::vector<Data> result;
    for (int i = 0; chain && i < sk_X509_num(chain); ++i)
        result.push_back(derOf(sk_X509_value(chain, i)));
    return result;
}

std::vector<Data> ServerTrust::publicKeys(const std::vector<Data>& certificates)
{
    std::vector<Data> keys;
    for (const auto& der : certificates) {
        auto certificate = certificateFromDER(der);
        if (!certificate)
            continue;
        unsigned char* bytes = nullptr;
        const int length = i2d_PUBKEY(X509_get0_pubkey(certificate.get()), &bytes);
        if (length <= 0)
            continue;
        keys.emplace_back(bytes, bytes + length);
        OPENSSL_free(bytes);
    }
    return keys;
}

} // namespace foundation::network
