#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>
#include <variant>
#include <vector>

#include "content/support/Attachment.h"
#include "foundation/core/Result.h"
#include "foundation/future/Future.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/reactive/ObservableObject.h"

namespace vitrane::core {

// The attachments of one package. Its operations run one at a time on its own serial queue and
// answer through futures; changes of the list are announced and published on that queue (an
// observer that updates a view moves to the main queue itself). A package folder keeps them under
// "Attachments/<ID>/<file name>".
class AttachmentManager : public platform::ObservableObject, public std::enable_shared_from_this<AttachmentManager> {
public:
    using Done = std::monostate;
    using Dates = std::map<foundation::UUID, std::chrono::system_clock::time_point>;
    using Loaded = foundation::Result<std::shared_ptr<AttachmentManager>, std::error_code>;
    using Copied = foundation::Result<Done, std::error_code>;

    // An empty manager, the default of a package's settings.
    static std::shared_ptr<AttachmentManager> make();
    // The attachments of a folder: one per sub-folder named by an identity (either case) that
    // holds something, its first entry being the file. A missing folder or a plain file gives an
    // empty manager; a listing failure gives the error. Symbolic links are skipped: a package must
    // not reach outside itself.
    static foundation::Future<Loaded> load(std::filesystem::path folder);

    // Ascending by the identities' upper-case texts after loading and after every addition.
    foundation::Future<std::vector<Attachment>> attachments() const;
    foundation::Future<Done> setAttachments(std::vector<Attachment> attachments);
    // The list's values, the current one first; sent on the manager's queue.
    platform::Published<std::vector<Attachment>>::Publisher attachmentsPublisher() const;
    // By file name, compared by Unicode scalars of the composed forms (upper case first), stable.
    foundation::Future<std::vector<Attachment>> sortedAttachments() const;
    foundation::Future<std::size_t> attachmentCount() const;
    foundation::Future<Dates> modificationDates() const;

    // Attaches the file where it lies (nothing is copied until copyAttachments) and records its date.
    foundation::Future<Done> addAttachment(std::filesystem::path file);
    // Drops every attachment of the identity; no file is removed.
    foundation::Future<Done> removeAttachment(foundation::UUID id);
    // Whether an attachment's file has the same canonical path; a path that cannot be resolved
    // matches nothing.
    foundation::Future<bool> containsAttachment(std::filesystem::path file) const;
    foundation::Future<Done> updateModificationDates();
    // Those without a recorded date, or whose file's date now is absent or another.
    foundation::Future<std::vector<Attachment>> modifiedAttachments() const;
    // Writes every attachment into "<folder>/<ID>/<file name>", each through a temporary file
    // renamed over the destination, so a failed copy leaves what was there. A file already in
    // place is skipped; a missing or linked source fails. The first failure ends the copy.
    foundation::Future<Copied> copyAttachments(std::filesystem::path folder) const;

private:
    struct Private { };

public:
    explicit AttachmentManager(Private);

private:
    template <typename F> auto enter(F work) const;
    void recordDate(const foundation::UUID& id, const std::filesystem::path& file);
    void sortByIdentity();
    std::error_code loadFolder(const std::filesystem::path& folder);

    const platform::DispatchQueue queue_;
    platform::Published<std::vector<Attachment>> attachments_{this};
    Dates modificationDates_;
};

} // namespace vitrane::core
