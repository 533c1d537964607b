#include "content/builder/StoredContent.h"

#include <fstream>
#include <sstream>
#include <string>

#include "content/package/Package.h"
#include "foundation/coding/Coding.h"
#include "foundation/logging/Log.h"

namespace vitrane::core {

using foundation::logging::Log;
using Responses = BindingBrowserService::Responses;

foundation::Result<Responses, foundation::AnyError> decodeStoredContent(
    std::string_view text, const foundation::coding::DecodeOptions& decoder)
{
    auto decoded = foundation::coding::decode<Responses>(text, decoder);
    if (decoded.isFailure())
        return foundation::Result<Responses, foundation::AnyError>::failure(decoded.error());
    return foundation::Result<Responses, foundation::AnyError>::success(std::move(decoded).value());
}

void loadStoredContent(BindingBrowserService& service, const std::shared_ptr<Package>& package,
    BindingBrowserService::Progress progress, BindingBrowserService::Completion completion)
{
    // Whoever waits for the completion hears of every outcome.
    const auto stop = [&](const std::string& reason) {
        Log::error("Loading stored content: " + reason);
        if (completion)
            completion();
    };
    const auto file = package->dataURL();
    if (!file)
        return stop("the package has no folder");
    std::ifstream stream(*file, std::ios::binary);
    std::ostringstream text;
    if (!stream || !(text << stream.rdbuf()))
        return stop("\"" + file->filename().string() + "\" cannot be read");
    auto decoded = decodeStoredContent(text.str(), service.decoder());
    if (decoded.isFailure())
        return stop("\"" + file->filename().string() + "\" does not decode: " + decoded.error().description());
    service.handleRawContent(package, package->settings()->countries(), std::move(decoded).value(), false, true, true,
        std::move(progress), std::move(completion));
}

} // namespace vitrane::core
