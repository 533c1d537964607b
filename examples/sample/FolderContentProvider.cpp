#include "examples/sample/FolderContentProvider.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "examples/sample/SamplePackage.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/layout/PictureHeader.h"
#include "viewengine/actions/Action.h"
#include "viewengine/actions/ContentAction.h"
#include "viewengine/engine/Logger.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::examples {

namespace fs = std::filesystem;
using ui::ContentImage;

namespace {

// Bindings that name a value that content actions set, not an entry.
constexpr std::string_view environmentPrefix = "environmentVariable.";

ContentIndex loadIndex(const fs::path& file)
{
    const auto text = readTextFile(file);
    if (text.isFailure()) {
        ui::Logger::log(ui::LogType::error, "No content data: " + text.error().text());
        return {};
    }
    auto index = ContentIndex::decode(text.value());
    if (index.isFailure()) {
        ui::Logger::log(ui::LogType::error, "No content data: " + file.string() + ": " + index.error().description());
        return {};
    }
    return std::move(index).value();
}

} // namespace

struct FolderContentProvider::State {
    fs::path assetsFolder;
    fs::path websitesFolder;
    std::string locale;
    ContentIndex index;
    std::map<std::string, std::string, std::less<>> environment;
    // Where each asset named by an entry was found (or that it was not), while one page is shown:
    // resolving a name inside the folder takes a system call per part of the path.
    std::mutex assetMutex;
    std::unordered_map<std::string, std::optional<fs::path>> assetFiles;
};

std::optional<fs::path> fileInsideFolder(const fs::path& folder, const fs::path& relative)
{
    if (relative.empty() || relative.is_absolute() || relative.has_root_name())
        return std::nullopt;
    for (const auto& part : relative)
        if (part == "..")
            return std::nullopt;
    std::error_code error;
    const fs::path base = fs::canonical(folder, error);
    if (error)
        return std::nullopt;
    const fs::path resolved = fs::weakly_canonical(base / relative, error);
    if (error)
        return std::nullopt;
    // Links inside the folder may lead anywhere: what counts is where the path ends.
    auto [baseEnd, resolvedAt] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    if (baseEnd != base.end() || resolvedAt == resolved.end())
        return std::nullopt;
    return resolved;
}

std::shared_ptr<FolderContentProvider> FolderContentProvider::make(const SamplePackage& package, std::string locale)
{
    auto state = std::make_shared<State>();
    state->assetsFolder = package.assetsFolder();
    state->websitesFolder = package.folder() / "websites";
    state->index = loadIndex(package.contentDataFile(locale));
    state->locale = std::move(locale);
    return std::shared_ptr<FolderContentProvider>(new FolderContentProvider(std::move(state), {}));
}

FolderContentProvider::FolderContentProvider(
    std::shared_ptr<State> state, ui::ContentProviderConfiguration configuration)
    : state_(std::move(state))
    , configuration_(std::move(configuration))
{
}

const ContentEntry* FolderContentProvider::entry(std::string_view bindingIdentifier) const
{
    return bindingIdentifier.empty() ? nullptr : state_->index.entry(bindingIdentifier);
}

std::map<std::string, std::string, std::less<>> FolderContentProvider::environmentValues() const
{
    return state_->environment;
}

std::optional<fs::path> FolderContentProvider::assetFile(const ContentEntry* entry) const
{
    if (!entry || !entry->value)
        return std::nullopt;
    {
        const std::lock_guard lock(state_->assetMutex);
        if (const auto found = state_->assetFiles.find(*entry->value); found != state_->assetFiles.end())
            return found->second;
    }
    auto file = fileInsideFolder(state_->assetsFolder, *entry->value);
    std::error_code error;
    if (file && !fs::is_regular_file(*file, error))
        file.reset();
    const std::lock_guard lock(state_->assetMutex);
    state_->assetFiles.insert_or_assign(*entry->value, file);
    return file;
}

void FolderContentProvider::beginPage() const
{
    const std::lock_guard lock(state_->assetMutex);
    state_->assetFiles.clear();
}

ContentImage FolderContentProvider::image(
    std::string_view bindingIdentifier, const ui::ViewData&, const ui::StateProperties&) const
{
    const auto file = assetFile(entry(bindingIdentifier));
    return file ? ContentImage::file(*file) : ContentImage::placeholder();
}

platform::ui::Size FolderContentProvider::imageSize(
    std::string_view bindingIdentifier, const ui::ViewData&, const ui::StateProperties&) const
{
    const auto file = assetFile(entry(bindingIdentifier));
    if (!file)
        return {};
    // The header says the size; nothing is decoded for it.
    std::ifstream stream(*file, std::ios::binary);
    std::vector<std::uint8_t> head(64 * 1024);
    stream.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    const auto header = platform::ui::readPictureHeader(head.data(), static_cast<std::size_t>(stream.gcount()));
    if (!header.width || !header.height)
        return {};
    return {static_cast<double>(*header.width), static_cast<double>(*header.height)};
}

std::optional<std::string> FolderContentProvider::imageClass(
    std::string_view bindingIdentifier, const ui::ViewData&) const
{
    const auto* found = entry(bindingIdentifier);
    return found ? found->imageClass : std::nullopt;
}

std::string FolderContentProvider::text(
    std::string_view bindingIdentifier, const ui::ViewData&, const ui::StateProperties&) const
{
    if (bindingIdentifier.starts_with(environmentPrefix)) {
        const auto value = state_->environment.find(bindingIdentifier.substr(environmentPrefix.size()));
        return value == state_->environment.end() ? std::string() : value->second;
    }
    const auto* found = entry(bindingIdentifier);
    return found && found->value ? *found->value : std::string();
}

std::string FolderContentProvider::accessibilityText(
    const ui::ViewData& viewData, bool, const ui::StateProperties&) const
{
    // Pictures speak through their entry; other nodes have no bound descriptions here.
    if (viewData.viewType() != ui::ViewType::image)
        return {};
    const auto* found = entry(viewData.content());
    return found && found->accessibilityText ? *found->accessibilityText : std::string();
}

platform::ui::View FolderContentProvider::complexView(const std::shared_ptr<ui::ViewData>&,
    const std::shared_ptr<ui::CompositeSettings>&, const std::shared_ptr<ui::ViewContextAdapter>&) const
{
    // The sample package has no complex views.
    return platform::ui::EmptyView();
}

std::optional<fs::path> FolderContentProvider::video(
    std::string_view bindingIdentifier, const ui::ViewData&, const ui::StateProperties&) const
{
    return assetFile(entry(bindingIdentifier));
}

std::string FolderContentProvider::webContentPath(const ui::ViewData&, std::string_view text) const
{
    const auto file = fileInsideFolder(state_->websitesFolder, fs::path(text));
    return file ? file->string() : std::string();
}

std::string FolderContentProvider::storeCountryCode() const
{
    const auto separator = state_->locale.find('_');
    return separator == std::string::npos ? std::string() : state_->locale.substr(separator + 1);
}

bool FolderContentProvider::hasContent(std::string_view bindingIdentifier, const ui::ViewData&) const
{
    return entry(bindingIdentifier) != nullptr;
}

void FolderContentProvider::performContentAction(const ui::ContentAction& action) const
{
    using Type = ui::ContentAction::ActionType;
    auto& environment = state_->environment;
    if (action.type == Type::clearEnvironmentValue) {
        environment.erase(action.propertyName);
        return;
    }
    std::string value = action.propertyBinding;
    if (action.propertyBindingType == ui::ContentAction::BindingType::link) {
        const auto* found = entry(action.propertyBinding);
        value = found && found->value ? *found->value : std::string();
    }
    if (action.type == Type::setDefaultEnvironmentValue)
        environment.try_emplace(action.propertyName, std::move(value));
    else
        environment.insert_or_assign(action.propertyName, std::move(value));
}

void FolderContentProvider::changeLocale(ui::LocaleChangeStyle, std::string_view propertyBinding) const
{
    ui::Logger::log(ui::LogType::info,
        "The sample package has one locale; staying in " + state_->locale + " (asked: " + std::string(propertyBinding)
            + ")");
}

void FolderContentProvider::performWindowAction(const ui::Action&) const
{
    ui::Logger::log(ui::LogType::info, "The sample kiosk shows one window; window actions do nothing.");
}

std::string FolderContentProvider::currentLocale() const
{
    return state_->locale;
}

std::string FolderContentProvider::heroProductCode() const
{
    return {};
}

std::optional<std::string> FolderContentProvider::customFontFamilyName() const
{
    return std::nullopt;
}

std::string FolderContentProvider::collectionItemIdentifier() const
{
    return configuration_.itemIdentifier.value_or(std::string());
}

std::optional<std::string> FolderContentProvider::productIdentifier(const ui::ViewData&) const
{
    return configuration_.productIdentifier;
}

bool FolderContentProvider::isScreenReaderRunning() const
{
    return false;
}

bool FolderContentProvider::shouldUpdate(const ui::ViewData&, std::string_view) const
{
    return false;
}

std::vector<std::string> FolderContentProvider::collectionItemIdentifiers(
    std::string_view bindingIdentifier, const ui::ViewData&) const
{
    const auto* found = entry(bindingIdentifier);
    return found ? found->itemIdentifiers : std::vector<std::string>();
}

std::shared_ptr<ui::ContentProvider> FolderContentProvider::contentProvider(
    const ui::ContentProviderConfiguration& configuration, std::shared_ptr<ui::ContentProvider> from) const
{
    const auto* folder = dynamic_cast<const FolderContentProvider*>(from.get());
    if (!folder)
        return from;
    auto scope = folder->configuration_;
    scope.merge(configuration);
    return std::shared_ptr<FolderContentProvider>(new FolderContentProvider(folder->state_, std::move(scope)));
}

ui::ContentProviderConfiguration FolderContentProvider::contentConfiguration() const
{
    return configuration_;
}

bool FolderContentProvider::isCollectionBinding(std::string_view bindingIdentifier) const
{
    return ui::isCollectionBindingIdentifier(bindingIdentifier);
}

void FolderContentProvider::publishLocalizedValues(std::string_view, std::string_view, const ui::ViewData&) const
{
}

} // namespace vitrane::examples
