#include "content/support/AttachmentManager.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "content/files/FileOperations.h"
#include "foundation/dispatch/Executor.h"
#include "platform/support/AtomicFile.h"
#include "platform/support/FileDescriptor.h"

namespace vitrane::core {

using foundation::Future;
namespace fs = std::filesystem;

namespace {

bool isSymbolicLink(const fs::path& path)
{
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(path, error));
}

// The text in composed form, so names compare by their Unicode scalars whatever form they came in.
std::string composed(const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return text;
    const auto normalized = normalizer->normalize(icu::UnicodeString::fromUTF8(text), status);
    if (U_FAILURE(status))
        return text;
    std::string out;
    normalized.toUTF8String(out);
    return out;
}

// Both paths resolve, to the same place.
bool sameCanonicalPath(const fs::path& a, const fs::path& b)
{
    const auto first = canonicalPath(a);
    const auto second = first ? canonicalPath(b) : std::nullopt;
    return first && second && *first == *second;
}

// Copies a regular file that is not a link: the bytes go to a temporary file beside the
// destination, renamed over it once they are all written.
std::error_code copyFile(const fs::path& source, const fs::path& destination)
{
    const auto file = platform::FileDescriptor::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (!file)
        return {errno, std::generic_category()};
    struct stat status { };
    if (::fstat(file.get(), &status) != 0)
        return {errno, std::generic_category()};
    if (!S_ISREG(status.st_mode))
        return std::make_error_code(std::errc::invalid_argument);
    std::string bytes;
    if (const int error = file.readAll(bytes))
        return {error, std::generic_category()};
    return platform::writeFileAtomically(destination, bytes, {.mode = static_cast<unsigned>(status.st_mode & 0777)});
}

} // namespace

AttachmentManager::AttachmentManager(Private)
    : queue_(platform::DispatchQueue::serial("com.vastel.vitrane.attachments"))
{
    // Made before anyone can subscribe, so subscribers never race its creation.
    (void)attachments_.publisher();
}

std::shared_ptr<AttachmentManager> AttachmentManager::make()
{
    return std::make_shared<AttachmentManager>(Private{});
}

template <typename F> auto AttachmentManager::enter(F work) const
{
    using R = std::invoke_result_t<F&>;
    auto self = shared_from_this();
    return Future<R>::run(
        foundation::asyncExecutor(queue_), [self, work = std::move(work)]() mutable { return work(); });
}

Future<AttachmentManager::Loaded> AttachmentManager::load(fs::path folder)
{
    auto manager = make();
    return manager->enter([manager, folder = std::move(folder)] {
        if (const auto error = manager->loadFolder(folder))
            return Loaded::failure(error);
        return Loaded::success(manager);
    });
}

std::error_code AttachmentManager::loadFolder(const fs::path& folder)
{
    if (!isReachable(folder) || isSymbolicLink(folder))
        return {};
    const auto entries = directoryContents(folder, false);
    if (entries.isFailure())
        return entries.error();
    std::vector<Attachment> loaded;
    for (const auto& entry : entries.value()) {
        const auto id = foundation::UUID::fromString(entry.filename().string());
        if (!id || isSymbolicLink(entry))
            continue;
        const auto files = directoryContents(entry, false);
        if (files.isFailure())
            return files.error();
        const auto file = std::find_if(
            files.value().begin(), files.value().end(), [](const fs::path& path) { return !isSymbolicLink(path); });
        if (file == files.value().end())
            continue;
        loaded.push_back({*id, file->filename().string(), *file});
        recordDate(*id, *file);
    }
    attachments_.modify([&](auto& list) { list.insert(list.end(), loaded.begin(), loaded.end()); });
    sortByIdentity();
    return {};
}

void AttachmentManager::recordDate(const foundation::UUID& id, const fs::path& file)
{
    if (const auto date = modificationDate(file))
        modificationDates_[id] = *date;
    else
        modificationDates_.erase(id);
}

void AttachmentManager::sortByIdentity()
{
    attachments_.modify([](std::vector<Attachment>& list) {
        std::stable_sort(list.begin(), list.end(),
            [](const Attachment& a, const Attachment& b) { return a.id.uuidString() < b.id.uuidString(); });
    });
}

Future<std::vector<Attachment>> AttachmentManager::attachments() const
{
    return enter([this] { return attachments_.get(); });
}

Future<AttachmentManager::Done> AttachmentManager::setAttachments(std::vector<Attachment> attachments)
{
    return enter([this, attachments = std::move(attachments)]() mutable {
        attachments_.set(std::move(attachments));
        return Done{};
    });
}

platform::Published<std::vector<Attachment>>::Publisher AttachmentManager::attachmentsPublisher() const
{
    return attachments_.publisher();
}

Future<std::vector<Attachment>> AttachmentManager::sortedAttachments() const
{
    return enter([this] {
        std::vector<std::pair<std::string, Attachment>> keyed;
        for (const auto& attachment : attachments_.get())
            keyed.emplace_back(composed(attachment.displayName), attachment);
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Attachment> sorted;
        for (auto& entry : keyed)
            sorted.push_back(std::move(entry.second));
        return sorted;
    });
}

Future<std::size_t> AttachmentManager::attachmentCount() const
{
    return enter([this] { return attachments_.get().size(); });
}

Future<AttachmentManager::Dates> AttachmentManager::modificationDates() const
{
    return enter([this] { return modificationDates_; });
}

Future<AttachmentManager::Done> AttachmentManager::addAttachment(fs::path file)
{
    return enter([this, file = std::move(file)] {
        auto attachment = Attachment::forFile(file);
        const auto id = attachment.id;
        attachments_.modify([&](auto& list) { list.push_back(std::move(attachment)); });
        recordDate(id, file);
        sortByIdentity();
        return Done{};
    });
}

Future<AttachmentManager::Done> AttachmentManager::removeAttachment(foundation::UUID id)
{
    return enter([this, id] {
        modificationDates_.erase(id);
        attachments_.modify([&](auto& list) {
            std::erase_if(list, [&](const Attachment& attachment) { return attachment.id == id; });
        });
        return Done{};
    });
}

Future<bool> AttachmentManager::containsAttachment(fs::path file) const
{
    return enter([this, file = std::move(file)] {
        return std::any_of(attachments_.get().begin(), attachments_.get().end(),
            [&](const Attachment& attachment) { return sameCanonicalPath(attachment.location, file); });
    });
}

Future<AttachmentManager::Done> AttachmentManager::updateModificationDates()
{
    return enter([this] {
        for (const auto& attachment : attachments_.get())
            recordDate(attachment.id, attachment.location);
        return Done{};
    });
}

Future<std::vector<Attachment>> AttachmentManager::modifiedAttachments() const
{
    return enter([this] {
        std::vector<Attachment> modified;
        for (const auto& attachment : attachments_.get()) {
            const auto recorded = modificationDates_.find(attachment.id);
            const auto now = modificationDate(attachment.location);
            if (recorded == modificationDates_.end() || !now || *now != recorded->second)
                modified.push_back(attachment);
        }
        return modified;
    });
}

Future<AttachmentManager::Copied> AttachmentManager::copyAttachments(fs::path folder) const
{
    return enter([this, folder = std::move(folder)] {
        if (const auto error = createDirectoryIfNeeded(folder))
            return Copied::failure(error);
        const auto list = attachments_.get();
        for (const auto& attachment : list) {
            const auto attachmentFolder = folder / attachment.id.uuidString();
            if (const auto error = createDirectoryIfNeeded(attachmentFolder))
                return Copied::failure(error);
            const auto name = attachment.location.filename();
            if (name.empty() || name == "." || name == "..")
                return Copied::failure(std::make_error_code(std::errc::invalid_argument));
            const auto destination = attachmentFolder / name;
            if (sameCanonicalPath(attachment.location, destination))
                continue;
            if (const auto error = copyFile(attachment.location, destination))
                return Copied::failure(error);
        }
        return Copied::success(Done{});
    });
}

} // namespace vitrane::core
