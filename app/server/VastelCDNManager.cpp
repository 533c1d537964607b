#include "app/server/VastelCDNManager.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <system_error>

#include "app/errors/QVAError.h"
#include "app/support/FileDigest.h"
#include "foundation/logging/Log.h"
#include "foundation/network/URL.h"
#include "platform/progress/Progress.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

namespace {

using foundation::TaskOutcome;
using foundation::network::RequestResult;

void sendEvent(ui::SystemEventType type, const std::string& message)
{
    ui::SystemEventManager::shared()->send(type, message);
}

// The transfer's share of the total progress: attached once, by the first report of this one
// download, then kept up to date with the transfer's counts.
class TransferProgress {
public:
    explicit TransferProgress(std::shared_ptr<platform::Progress> total)
        : total_(std::move(total))
    {
    }

    void report(const foundation::network::Progress& transfer)
    {
        const auto child = attach(transfer.totalUnitCount);
        child->setTotalUnitCount(transfer.totalUnitCount);
        child->setCompletedUnitCount(transfer.completedUnitCount);
    }

    // A finished transfer fills its unit, also when its size was never known.
    void finish()
    {
        const auto child = attach(1);
        const auto total = std::max<std::int64_t>(child->totalUnitCount(), 1);
        child->setTotalUnitCount(total);
        child->setCompletedUnitCount(total);
    }

private:
    std::shared_ptr<platform::Progress> attach(std::int64_t totalUnitCount)
    {
        std::lock_guard lock(mutex_);
        if (!child_)
            child_ = platform::Progress::make(totalUnitCount, total_, 1);
        return child_;
    }

    std::mutex mutex_;
    const std::shared_ptr<platform::Progress> total_;
    std::shared_ptr<platform::Progress> child_;
};

bool isDigest(const std::string& text)
{
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

std::shared_ptr<foundation::network::Cancellable> VastelCDNManager::download(const std::string& from,
    const std::filesystem::path& to, const std::shared_ptr<platform::Progress>& progress, Completion completion)
{
    using namespace foundation::network;
    // A content network's address carries its signature in the query: the events name the
    // address with its query values redacted.
    const auto shown = redactedURLText(from);
    sendEvent(ui::SystemEventType::info, "CDN starting request: " + shown);
    auto transfer = std::make_shared<TransferProgress>(progress);
    return request(
        from, HTTPMethod::GET, std::nullopt, RequestTask::download(to), RequestMode::noAuth, Stub{},
        platform::DispatchQueue::main(), [transfer](const Progress& reported) { transfer->report(reported); },
        [shown, to, transfer, completion = std::move(completion)](RequestResult result) {
            if (result.isSuccess()) {
                // The network layer hands over any answer; an error page is no file of ours.
                auto passed = result.value().filterSuccessfulStatusCodes();
                if (passed.isFailure()) {
                    std::error_code ignored;
                    std::filesystem::remove(to, ignored);
                    result = RequestResult::failure(*passed.failureError());
                }
            }
            if (result.isFailure()) {
                const auto error = *result.failureError();
                sendEvent(
                    ui::SystemEventType::error, "CDN download failed: " + shown + " error: " + error.description());
                completion(TaskOutcome::failure(error));
                return;
            }
            transfer->finish();
            sendEvent(ui::SystemEventType::info, "CDN download success: " + shown);
            completion(TaskOutcome::success());
        });
}

void VastelCDNManager::verifyTask(const std::filesystem::path& file, const std::string& expectedHash,
    const std::shared_ptr<platform::Progress>& totalProgress, const Completion& completion)
{
    const auto verification = platform::Progress::make(1, totalProgress, 1);
    const auto name = file.filename().string();
    // A read failure has no digest, and only a real digest can match: an empty expected hash must
    // not pass an unreadable file.
    const auto digest = md5HexDigest(file);
    if (digest && isDigest(expectedHash) && *digest == lowercased(expectedHash)) {
        verification->setCompletedUnitCount(1);
        auto& logging = *foundation::logging::Log::logManager();
        foundation::logging::Log::info(
            logging, foundation::logging::Log::name(), true, "CDN hashes match for: " + name);
        completion(TaskOutcome::success());
        return;
    }
    sendEvent(ui::SystemEventType::error,
        "CDN hash mismatch for: " + name + " local=" + digest.value_or("") + " expected=" + expectedHash);
    std::error_code removal;
    std::filesystem::remove(file, removal);
    if (removal)
        sendEvent(ui::SystemEventType::error, "Delete file failed in CDN verification. Error: " + removal.message());
    completion(TaskOutcome::failure(QVAError(QVAError::Kind::fileHashMismatch)));
}

} // namespace vitrane::app
