#include "foundation/featureflags/TrustEvaluator.h"

#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <system_error>
#include <vector>

namespace foundation::featureflags {

namespace {

template <typename T, void (*Free)(T*)> struct Deleter {
    void operator()(T* value) const { Free(value); }
};
using OwnedX509 = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using OwnedStore = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using OwnedStoreContext = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;

// A failed OpenSSL step leaves its reasons on the thread's error queue; they must not reach the
// next user of OpenSSL on this thread.
struct ClearsErrors {
    ~ClearsErrors() { ERR_clear_error(); }
};

class OpenSSLTrust final : public CertificateTrust {
public:
    OpenSSLTrust(OwnedX509 certificate, OwnedStore store)
        : certificate_(std::move(certificate))
        , store_(std::move(store))
    {
    }

    bool evaluate() const override
    {
        ClearsErrors clears;
        OwnedStoreContext context(X509_STORE_CTX_new());
        if (!context || X509_STORE_CTX_init(context.get(), store_.get(), certificate_.get(), nullptr) != 1)
            return false;
        return X509_verify_cert(context.get()) == 1;
    }

private:
    OwnedX509 certificate_;
    OwnedStore store_;
};

// The system's default paths when asked for, and the PEM certificates of the folder's files. A
// folder of anchors that cannot be listed gives no store when it is the only source; beside the
// system's store it adds nothing.
OwnedStore makeStore(bool systemStore, const std::filesystem::path& anchors)
{
    OwnedStore store(X509_STORE_new());
    if (!store)
        return nullptr;
    if (systemStore && X509_STORE_set_default_paths(store.get()) != 1)
        return nullptr;
    if (anchors.empty())
        return store;
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(anchors, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error))
            files.push_back(it->path());
    }
    if (error)
        return systemStore ? std::move(store) : nullptr;
    for (const auto& file : files)
        X509_STORE_load_file(store.get(), file.c_str()); // a file without certificates adds nothing
    return store;
}

} // namespace

std::shared_ptr<const OpenSSLTrustEvaluator> OpenSSLTrustEvaluator::system()
{
    static const auto evaluator
        = std::make_shared<const OpenSSLTrustEvaluator>(Private{}, true, std::filesystem::path());
    return evaluator;
}

std::shared_ptr<const OpenSSLTrustEvaluator> OpenSSLTrustEvaluator::withAnchors(std::filesystem::path folder)
{
    if (folder.empty())
        folder = "."; // an empty path would mean no anchors at all
    return std::make_shared<const OpenSSLTrustEvaluator>(Private{}, false, std::move(folder));
}

std::shared_ptr<const OpenSSLTrustEvaluator> OpenSSLTrustEvaluator::systemWithAnchors(std::filesystem::path folder)
{
    return std::make_shared<const OpenSSLTrustEvaluator>(Private{}, true, std::move(folder));
}

OpenSSLTrustEvaluator::OpenSSLTrustEvaluator(Private, bool systemStore, std::filesystem::path anchors)
    : systemStore_(systemStore)
    , anchors_(std::move(anchors))
{
}

std::shared_ptr<const CertificateTrust> OpenSSLTrustEvaluator::makeTrust(const Data& der) const
{
    ClearsErrors clears;
    const unsigned char* cursor = der.data();
    OwnedX509 certificate(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
    // Trailing bytes mean the file is not one certificate.
    if (!certificate || cursor != der.data() + der.size())
        return nullptr;
    auto store = makeStore(systemStore_, anchors_);
    if (!store)
        return nullptr;
    return std::make_shared<const OpenSSLTrust>(std::move(certificate), std::move(store));
}

} // namespace foundation::featureflags
