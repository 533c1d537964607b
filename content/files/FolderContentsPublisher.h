#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/reactive/ObservableObject.h"

namespace vitrane::core {

// Watches one folder and publishes its entries (a shallow listing without hidden entries, in the
// file system's order) whenever an event of the mask arrives. Every re-read after the first runs on
// one serial queue, so the last published listing is the newest. The folder must exist; one that
// cannot be watched starts no watch and is reported like a listing failure: to the error handler,
// or, without one, as an error log line "Error in getFolderContents: ...".
class FolderContentsPublisher : public platform::ObservableObject,
                                public std::enable_shared_from_this<FolderContentsPublisher> {
public:
    // The folder changes that wake the publisher.
    enum EventMask : std::uint32_t {
        write = 1 << 0, // an entry added, removed or renamed
        deleted = 1 << 1, // the folder itself removed
        extend = 1 << 2, // an entry added
        attribute = 1 << 3,
        link = 1 << 4, // the folder's link count changed (a sub-folder added or removed)
        rename = 1 << 5, // the folder itself moved
        revoke = 1 << 6, // its file system unmounted
    };
    using ErrorHandler = std::function<void(const std::error_code&)>;

    // Lists the folder once on the caller's thread, then starts watching.
    static std::shared_ptr<FolderContentsPublisher> make(
        std::filesystem::path folder, std::uint32_t eventMask, ErrorHandler handleError = {});
    ~FolderContentsPublisher() override;

    // The entries as last read, and their values: the current first, then every assignment (also
    // of an equal list), sent on the thread that read them.
    std::vector<std::filesystem::path> folderContents() const;
    platform::Published<std::vector<std::filesystem::path>>::Publisher folderContentsPublisher() const;

    const std::filesystem::path& folderURL() const { return folder_; }
    std::uint32_t eventMask() const { return eventMask_; }
    // The watch descriptor; -1 when not watching.
    int descriptor() const;

    ErrorHandler handleError() const;
    void setHandleError(ErrorHandler handler);

    // Lists the folder on the publisher's queue and publishes the result, or reports the failure.
    void getFolderContents();
    // Ends the watch and closes its descriptor before it returns. The destructor calls it.
    void stop();

private:
    struct Private { };
    struct Watch;

public:
    FolderContentsPublisher(Private, std::filesystem::path folder, std::uint32_t eventMask, ErrorHandler handler);

private:
    void readFolder();
    void report(const std::error_code& error);
    void startMonitoring();

    const std::filesystem::path folder_;
    const std::uint32_t eventMask_;
    const platform::DispatchQueue eventQueue_;
    mutable std::mutex mutex_;
    ErrorHandler handleError_;
    std::vector<std::filesystem::path> latest_;
    platform::Published<std::vector<std::filesystem::path>> folderContents_{this};
    std::shared_ptr<Watch> watch_;
};

} // namespace vitrane::core
