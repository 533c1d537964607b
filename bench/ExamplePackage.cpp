#include "bench/ExamplePackage.h"

#include <fstream>
#include <iterator>
#include <memory>

#include <glib.h>

#include "content/archive/PackageArchiveReader.h"
#include "content/package/Package.h"
#include "content/package/RuntimePreviewSettings.h"
#include "content/pages/Page.h"
#include "foundation/coding/Coding.h"
#include "viewengine/engine/Logger.h"

namespace vitrane::bench {

namespace fs = std::filesystem;

namespace {

// Runs the main loop until the future has its answer: the package's asset scan runs there.
// The answer lands on the main queue, which wakes the loop: a future completed on another thread
// alone would leave it asleep.
template <typename T> T awaitOnMainLoop(const foundation::Future<T>& future)
{
    auto arrived = std::make_shared<bool>(false);
    future.onCompleteOnMain([arrived](const T&) { *arrived = true; });
    while (!*arrived)
        g_main_context_iteration(nullptr, TRUE);
    return *future.peek();
}

void applyRuntimePreviewSettings(core::Package& package, const fs::path& folder)
{
    const auto file = runtimePreviewSettingsFile(folder);
    std::ifstream stream(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    auto settings = foundation::coding::decode<core::RuntimePreviewSettings>(text);
    if (!stream || settings.isFailure()) {
        ui::Logger::log(ui::LogType::error,
            "Can't get the runtime preview settings for " + package.identifierString() + " (" + file.string() + ": "
                + (stream ? settings.error().description() : std::string("the file cannot be read")) + ")");
        return;
    }
    package.applyRuntimePreviewSettings(std::move(settings).value());
}

} // namespace

fs::path examplePackageFolder()
{
    return VITRANE_EXAMPLE_PACKAGE;
}

fs::path runtimePreviewSettingsFile(const fs::path& packageFolder)
{
    // A folder named with a trailing separator has an empty file name; its parent path is the folder.
    fs::path file = packageFolder.has_filename() ? packageFolder : packageFolder.parent_path();
    return file.replace_extension(".rtps");
}

foundation::Result<std::shared_ptr<core::Package>, FileProblem> openPackage(const fs::path& folder)
{
    using Outcome = foundation::Result<std::shared_ptr<core::Package>, FileProblem>;
    const core::PackageArchiveReader reader;
    auto loaded = awaitOnMainLoop(reader.loadPackage(folder));
    if (loaded.isFailure())
        return Outcome::failure(FileProblem{folder, loaded.error().description()});
    auto package = std::move(loaded).value();
    applyRuntimePreviewSettings(*package, folder);
    // The locale shown first is read now, alone: a first lookup with no content held would read
    // every locale's file, and the others wait until the package switches to them.
    package->loadContentData(package->currentLocale());
    return Outcome::success(std::move(package));
}

fs::path pageTreeFile(const core::Package& package, const core::Page& page)
{
    const fs::path folder = package.url.value_or(fs::path());
    return folder / (page.identifierString() + ".qvpg") / std::string(core::Page::viewDataFileName);
}

} // namespace vitrane::bench
