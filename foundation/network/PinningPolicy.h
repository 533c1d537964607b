#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/certificates/OIDs.h"
#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "foundation/crypto/Data.h"

namespace foundation::network {

class ServerTrust;

// What a server's certificate chain is compared with the pinned certificates by.
class PinningType {
public:
    enum class Kind { certificateTag, certificate, publicKey };

    // One attribute of the subject.
    static PinningType certificateTag(SubjectOID oid) { return PinningType(Kind::certificateTag, oid); }
    // The whole certificate; the pinned certificates are then the only trusted anchors.
    static PinningType certificate() { return PinningType(Kind::certificate, std::nullopt); }
    // The public key.
    static PinningType publicKey() { return PinningType(Kind::publicKey, std::nullopt); }

    Kind kind() const { return kind_; }
    // The attribute of certificateTag.
    const std::optional<SubjectOID>& subjectOID() const { return oid_; }

    bool operator==(const PinningType&) const = default;

private:
    PinningType(Kind kind, std::optional<SubjectOID> oid)
        : kind_(kind)
        , oid_(oid)
    {
    }
    Kind kind_;
    std::optional<SubjectOID> oid_;
};

// A source of resource files by type (extension).
class BundleProtocol {
public:
    virtual ~BundleProtocol() = default;
    // The full paths of the resources whose name ends in the type (with or without its
    // leading full stop; compared exactly, so ".cer" is not ".CER"), in the subdirectory when
    // one is given.
    virtual std::vector<std::filesystem::path> paths(
        const std::optional<std::string>& type, const std::optional<std::string>& directory) const = 0;
};

// The plain files of one folder.
class DirectoryBundle final : public BundleProtocol {
public:
    explicit DirectoryBundle(std::filesystem::path root)
        : root_(std::move(root))
    {
    }
    std::vector<std::filesystem::path> paths(
        const std::optional<std::string>& type, const std::optional<std::string>& directory) const override;

private:
    std::filesystem::path root_;
};

// The pinned certificates of a bundle and how a server is compared with them.
struct PinningPolicy {
    std::shared_ptr<const BundleProtocol> bundle;
    PinningType type;

    // The bytes of every ".cer", ".CER", ".der" and ".DER" file of the bundle, read anew on
    // every call; files that cannot be read are skipped.
    std::vector<Data> pinnedCertificates() const;

    // True when the chain passes OpenSSL's verification for the host (against the pinned
    // certificates alone for the type certificate) and any certificate of the verified chain
    // matches a pinned one by the type. Otherwise the error: policyValidationFailed,
    // pinningFailed, or the verifier's failure as a ServerTrustFailure.
    Result<bool, AnyError> evaluate(ServerTrust& trust, const std::string& host) const;
};

// The verifier's reason for refusing a chain.
struct ServerTrustFailure {
    std::string reason;
    std::string description() const { return "The certificate chain is not trusted: " + reason; }
};

} // namespace foundation::network
