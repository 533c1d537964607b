#include "content/files/PackageFiles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "foundation/coding/Coding.h"
#include "platform/support/AtomicFile.h"
#include "platform/support/FileDescriptor.h"

namespace vitrane::core {

using foundation::AnyError;

namespace {

AnyError systemError(int error)
{
    return AnyError(std::error_code(error, std::generic_category()));
}

// A package file opened for reading: a regular file of at most maximumPackageFileBytes.
foundation::Result<platform::FileDescriptor, AnyError> openPackageFile(const std::filesystem::path& path)
{
    using Outcome = foundation::Result<platform::FileDescriptor, AnyError>;
    // A package is read whole at every start, its files freshly written when it came: without
    // O_NOATIME each first read would stamp the file's access time (an inode to write back). Only
    // the files' owner may ask that; for others the file is opened as usual.
    auto file = platform::FileDescriptor::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOATIME);
    if (!file && errno == EPERM)
        file = platform::FileDescriptor::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (!file)
        return Outcome::failure(systemError(errno));
    struct stat status { };
    if (::fstat(file.get(), &status) != 0)
        return Outcome::failure(systemError(errno));
    if (!S_ISREG(status.st_mode))
        return Outcome::failure(AnyError(std::make_error_code(std::errc::invalid_argument)));
    if (static_cast<std::uintmax_t>(status.st_size) > maximumPackageFileBytes)
        return Outcome::failure(AnyError(std::make_error_code(std::errc::file_too_large)));
    return Outcome::success(std::move(file));
}

} // namespace

foundation::Result<std::string, AnyError> readPackageFile(const std::filesystem::path& path)
{
    using Outcome = foundation::Result<std::string, AnyError>;
    const auto file = openPackageFile(path);
    if (file.isFailure())
        return Outcome::failure(file.error());
    std::string bytes;
    if (const int error = file.value().readAll(bytes))
        return Outcome::failure(systemError(error));
    // The file may have grown since it was measured.
    if (bytes.size() > maximumPackageFileBytes)
        return Outcome::failure(AnyError(std::make_error_code(std::errc::file_too_large)));
    return Outcome::success(std::move(bytes));
}

std::optional<AnyError> readPackageFileInPieces(
    const std::filesystem::path& path, const std::function<bool(std::string_view)>& piece)
{
    const auto file = openPackageFile(path);
    if (file.isFailure())
        return file.error();
    constexpr std::size_t pieceBytes = 256 * 1024;
    const auto buffer = std::make_unique<char[]>(pieceBytes);
    std::uint64_t offset = 0;
    while (true) {
        std::size_t got = 0;
        if (const int error = file.value().readAt(offset, buffer.get(), pieceBytes, got))
            return systemError(error);
        if (got == 0)
            return std::nullopt;
        offset += got;
        // The file may have grown since it was measured.
        if (offset > maximumPackageFileBytes)
            return AnyError(std::make_error_code(std::errc::file_too_large));
        if (!piece(std::string_view(buffer.get(), got)))
            return std::nullopt;
    }
}

std::optional<AnyError> writePackageFile(const std::filesystem::path& path, std::string_view bytes)
{
    // Package files are read by other programs of the user too, and by no other user.
    constexpr platform::AtomicFileOptions options{.mode = 0600};
    if (const auto error = platform::writeFileAtomically(path, bytes, options))
        return AnyError(error);
    return std::nullopt;
}

foundation::Result<boost::json::object, AnyError> parsePackageProperties(std::string_view text)
{
    using Outcome = foundation::Result<boost::json::object, AnyError>;
    auto value = foundation::coding::decode<boost::json::value>(text);
    if (value.isFailure())
        return Outcome::failure(AnyError(value.error()));
    if (auto* object = value.value().if_object())
        return Outcome::success(std::move(*object));
    return Outcome::success({});
}

} // namespace vitrane::core
