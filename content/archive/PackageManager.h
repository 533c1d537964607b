#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "foundation/diagnostics/DiagnosticDescription.h"
#include "foundation/future/Future.h"
#include "foundation/utilities/UUID.h"
#include "platform/dispatch/DispatchQueue.h"

namespace vitrane::core {

class Package;

// Keeps one live Package per manifest identifier while anybody else holds it, so a package folder
// read twice is one object. Entries are weak; dead ones are dropped in bulk when a registration
// leaves a multiple of 10 entries. Operations run one at a time on the manager's serial queue and
// answer through futures; a folder is read off that queue, so a slow read holds up nobody, and
// the cache is consulted once the read is done. Describes the live packages for diagnostics.
class PackageManager : public std::enable_shared_from_this<PackageManager>,
                       public foundation::diagnostics::DiagnosticDescription {
public:
    using Done = std::monostate;
    using Loaded = foundation::Result<std::shared_ptr<Package>, foundation::AnyError>;

    static std::shared_ptr<PackageManager> make();

    // The live package registered under the identifier; null when there is none.
    foundation::Future<std::shared_ptr<Package>> cachedPackage(foundation::UUID identifier) const;
    // Reads the folder, then answers the live package of the read identifier (the one just read
    // is dropped) or registers the new one. A failed read leaves the cache as it was.
    foundation::Future<Loaded> loadPackage(std::filesystem::path url);
    // Reads the folder without the cache.
    foundation::Future<Loaded> loadUncachedPackage(std::filesystem::path url) const;
    // A new empty package with the identifier, registered in place of any entry under it.
    foundation::Future<std::shared_ptr<Package>> makePackage(foundation::UUID identifier);
    // The same new package, not registered.
    static std::shared_ptr<Package> makeUnregisteredPackage(foundation::UUID identifier);
    foundation::Future<Done> registerPackage(std::shared_ptr<Package> package);
    // The entries, dead ones included.
    foundation::Future<std::size_t> entryCount() const;

    // One entry per live package: its identifier's upper-case text to its summary. The
    // synchronous description keeps the interface's default.
    foundation::Future<boost::json::object> collectDiagnosticDescription() const override;

private:
    struct Private { };
    template <typename F> auto enter(F work) const;
    void store(const std::shared_ptr<Package>& package);

    const platform::DispatchQueue queue_;
    std::map<foundation::UUID, std::weak_ptr<Package>> packages_;
    // Made with the manager and never handed out.
    const std::shared_ptr<Package> mockEmptyPackage_;

public:
    explicit PackageManager(Private);
    ~PackageManager() override;
};

} // namespace vitrane::core
