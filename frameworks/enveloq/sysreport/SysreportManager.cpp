#include "enveloq/SysreportManager.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "frameworks/enveloq/sysreport/DiagnosticArchiver.h"
#include "frameworks/enveloq/sysreport/Rendering.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/reactive/Cancellable.h"

namespace enveloq {

struct SysreportManager::Subscriptions {
    platform::Cancellables cancellables;
};

namespace {

Error genericError()
{
    return Error{detail::DiagnosticArchiver::errorDomain, 0, "The capture failed."};
}

} // namespace

SysreportError::SysreportError(Error error)
    : error_(std::move(error))
{
}

const char* SysreportError::what() const noexcept
{
    return error_.localizedDescription.c_str();
}

SysreportManager::SysreportManager()
    : SysreportManager(STDOUT_FILENO)
{
}

SysreportManager::SysreportManager(int fileDescriptor)
    : subscriptions_(std::make_unique<Subscriptions>())
    , fileDescriptor_(fileDescriptor)
{
    observeSysreportNotifications();
}

SysreportManager::~SysreportManager() = default;

SysreportManager::Subscriptions& SysreportManager::subscriptions()
{
    return *subscriptions_;
}

void SysreportManager::observeSysreportNotifications()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    const std::pair<const char*, const char*> observed[] = {
        {sysreportStartedNotification, "Sysreport.started"},
        {sysreportStoppedNotification, "Sysreport.stopped"},
    };
    for (const auto& [name, event] : observed) {
        const std::string heading = std::string("VITRANETRIAGE: dumping \"") + event + "\" notification\n";
        subscriptions().cancellables.push_back(
            center.publisher(name).sink([this, heading](const platform::Notification& notification) {
                write(heading + detail::dumpNotification(notification));
            }));
    }
}

void SysreportManager::startSysreport(
    const std::string& outputPath, const std::string& archiveName, ProgressHandler progressHandler)
{
    Dictionary options{{"baseDirectory", outputPath}, {"archiveName", archiveName}};
    write("VITRANETRIAGE: Sysreport Options: "
        + detail::renderEntries({{"baseDirectory", outputPath}, {"archiveName", archiveName}}) + "\n");
    detail::DiagnosticArchiver::ProgressBlock block;
    if (progressHandler) {
        block = [handler = std::move(progressHandler)](const Dictionary* progress) {
            handler(progress ? std::optional<Dictionary>(*progress) : std::nullopt);
        };
    }
    Error error;
    if (!detail::DiagnosticArchiver::shared()->sysreportWithMetadata(options, &error, block))
        throw SysreportError(error.domain.empty() ? genericError() : std::move(error));
}

bool SysreportManager::startSysreportWithOutputPath(
    const std::string& outputPath, const std::string& archiveName, Error* error, ProgressBlock progressHandler)
{
    ProgressHandler handler;
    if (progressHandler) {
        handler = [block = std::move(progressHandler)](
                      const std::optional<Dictionary>& progress) { block(progress ? &*progress : nullptr); };
    }
    try {
        startSysreport(outputPath, archiveName, std::move(handler));
        return true;
    } catch (const SysreportError& failure) {
        if (error)
            *error = failure.error();
        return false;
    }
}

void SysreportManager::cancelActiveSysreport()
{
    Error error;
    if (!detail::DiagnosticArchiver::shared()->cancelActiveSysreportWithError(&error))
        throw SysreportError(error.domain.empty() ? genericError() : std::move(error));
}

bool SysreportManager::cancelActiveSysreportAndReturnError(Error* error)
{
    try {
        cancelActiveSysreport();
        return true;
    } catch (const SysreportError& failure) {
        if (error)
            *error = failure.error();
        return false;
    }
}

void SysreportManager::write(const std::string& text) const
{
    // One write per line or dump, so lines of threads writing at once stay whole.
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fileDescriptor_, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace enveloq
