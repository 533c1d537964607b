#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "foundation/network/NetworkManager.h"
#include "foundation/sequencing/TaskOutcome.h"

namespace platform {
class Progress;
}

namespace vitrane::app {

// Fetches single files from the content delivery network and checks each against its published
// MD5 digest. Both operations are shaped as tasks of a batch: each completes once with success or
// the error, and each fills one unit of the batch's total progress (a file counts for two: its
// transfer and its verification). A caller makes one manager per batch.
class VastelCDNManager : public foundation::network::NetworkManager {
public:
    using Completion = std::function<void(foundation::TaskOutcome)>;

    using NetworkManager::NetworkManager;

    // Downloads the URL into the file, replacing what is there. Returns at once; the completion
    // runs on the main queue with success or the network error (TolvarNetworkError; an answer
    // outside 200 to 299 is the statusCode error and leaves no file). The transfer's progress is
    // a child of `progress` counting for one unit, attached at its first report.
    std::shared_ptr<foundation::network::Cancellable> download(const std::string& from, const std::filesystem::path& to,
        const std::shared_ptr<platform::Progress>& progress, Completion completion);

    // Checks the file's MD5 digest against the expected one (32 hexadecimal digits, either case)
    // and completes before it returns: success, which completes one unit of `totalProgress`, or
    // QVAError::fileHashMismatch, after removing the file. A file that cannot be read, or an
    // expected hash that is no digest, is a mismatch.
    static void verifyTask(const std::filesystem::path& file, const std::string& expectedHash,
        const std::shared_ptr<platform::Progress>& totalProgress, const Completion& completion);
};

} // namespace vitrane::app
