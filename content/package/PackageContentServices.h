#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vitrane::core {

class ActivityProgress;
class Package;
struct ContentDataEntry;
struct Country;
struct QVXContentResponse;

// The service that fetches a package's bound content from the content server and applies it
// (through Package::updatePackageContent). A package reaches it only through this interface; the
// application registers the one it uses.
class BindingBrowserServicing {
public:
    using Completion = std::function<void()>;

    virtual ~BindingBrowserServicing() = default;

    // Fetches the content of every country (the accessory content too when asked), applies it and
    // calls the completion on the main queue. Unconfigured, it reports that and completes at once.
    virtual void fetchPackageContent(const std::shared_ptr<Package>& package, std::vector<Country> countries,
        bool asPreview, std::optional<std::vector<std::string>> filterKeys, bool shouldIncludeAccessories,
        bool shouldIncludeAssets, std::shared_ptr<ActivityProgress> progress, Completion completion)
        = 0;
    // Applies responses that are already here, then calls the completion.
    virtual void handleRawContent(const std::shared_ptr<Package>& package, std::vector<Country> countries,
        std::vector<QVXContentResponse> contentData, bool merging, bool shouldDownloadAssets, bool isFreshContent,
        std::shared_ptr<ActivityProgress> progress, Completion completion)
        = 0;

    // The registered service; none until one is registered. Safe from any thread.
    static std::shared_ptr<BindingBrowserServicing> shared();
    static void setShared(std::shared_ptr<BindingBrowserServicing> service);
};

// The service that downloads the image and video files of content entries.
class ImageServicing {
public:
    using Completion = std::function<void()>;

    virtual ~ImageServicing() = default;

    // Starts the download of each entry's file by its content type; the flag is handed to every
    // download. The completion runs on the main queue once all have finished.
    virtual void fetchAssets(std::vector<ContentDataEntry> entries, const std::shared_ptr<Package>& package,
        bool passedOn, Completion completion)
        = 0;

    // The registered service; none until one is registered. Safe from any thread.
    static std::shared_ptr<ImageServicing> shared();
    static void setShared(std::shared_ptr<ImageServicing> service);
};

} // namespace vitrane::core
