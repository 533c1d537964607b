#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "foundation/future/Future.h"
#include "foundation/utilities/UUID.h"
#include "platform/dispatch/DispatchQueue.h"

namespace vitrane::core {

// Keeps one live folder record (a FolderRecord kind) per identifier while anybody else holds it,
// so a record used in several places is read into one object. Entries are weak; dead ones are
// dropped in bulk when a registration leaves a multiple of 10 entries. Operations, folder reads
// included, run one at a time on the cache's serial queue and answer through futures. The kind's
// manager derives from it and names the operations; the member definitions are in
// RecordCacheDefinitions.h, instantiated once by the manager's source.
template <typename Record> class RecordCache : public std::enable_shared_from_this<RecordCache<Record>> {
public:
    using Done = std::monostate;
    using Loaded = foundation::Result<std::shared_ptr<Record>, foundation::AnyError>;

    // The entries, dead ones included.
    foundation::Future<std::size_t> entryCount() const;

protected:
    explicit RecordCache(std::string queueLabel);

    // The live record registered under the identifier; null when there is none.
    foundation::Future<std::shared_ptr<Record>> cached(foundation::UUID identifier) const;
    // Reads the folder, then answers the live record of the read identifier (the one just read
    // is dropped) or registers the new one. A failed read leaves the cache as it was.
    foundation::Future<Loaded> load(std::filesystem::path containerURL, std::filesystem::path folderURL,
        std::optional<foundation::UUID> identifier);
    // Reads the folder without the cache.
    foundation::Future<Loaded> loadUncached(std::filesystem::path folderURL) const;
    // A new empty record, registered in place of any entry under the identifier.
    foundation::Future<std::shared_ptr<Record>> makeRecord(foundation::UUID identifier);
    foundation::Future<Done> registerRecord(std::shared_ptr<Record> record);

private:
    template <typename F> auto enter(F work) const;
    void store(const std::shared_ptr<Record>& record);

    const platform::DispatchQueue queue_;
    std::map<foundation::UUID, std::weak_ptr<Record>> records_;
    // Made with the cache and never handed out.
    const std::shared_ptr<Record> mockEmptyRecord_;
};

} // namespace vitrane::core
