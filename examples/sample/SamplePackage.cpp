#include "examples/sample/SamplePackage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "foundation/coding/Coding.h"
#include "viewengine/engine/Logger.h"

namespace vitrane::examples {

namespace fs = std::filesystem;

namespace {

// The fields of the package manifest this reader needs; keys it does not name are ignored.
struct ManifestFields {
    std::int64_t packageVersion = 0;
    std::string identifier;
    std::optional<std::string> assetsDirectory;

    bool operator==(const ManifestFields&) const = default;

    static const foundation::coding::RecordCoding<ManifestFields>& coding()
    {
        using namespace foundation::coding;
        static const RecordCoding<ManifestFields> table(required("packageVersion", &ManifestFields::packageVersion),
            required("identifier", &ManifestFields::identifier),
            optional("assetsDirectory", &ManifestFields::assetsDirectory));
        return table;
    }
};

struct PageManifestFields {
    std::int64_t pageVersion = 0;
    std::string identifier;
    std::optional<std::string> pageProperties;

    bool operator==(const PageManifestFields&) const = default;

    static const foundation::coding::RecordCoding<PageManifestFields>& coding()
    {
        using namespace foundation::coding;
        static const RecordCoding<PageManifestFields> table(required("pageVersion", &PageManifestFields::pageVersion),
            required("identifier", &PageManifestFields::identifier),
            optional("pageProperties", &PageManifestFields::pageProperties));
        return table;
    }
};

struct PageSettingsFields {
    std::string name;

    bool operator==(const PageSettingsFields&) const = default;

    static const foundation::coding::RecordCoding<PageSettingsFields>& coding()
    {
        using namespace foundation::coding;
        static const RecordCoding<PageSettingsFields> table(required("name", &PageSettingsFields::name));
        return table;
    }
};

// The page's local data, which travels as a JSON text inside its properties file.
struct PageLocalDataFields {
    PageSettingsFields settings;

    bool operator==(const PageLocalDataFields&) const = default;

    static const foundation::coding::RecordCoding<PageLocalDataFields>& coding()
    {
        using namespace foundation::coding;
        static const RecordCoding<PageLocalDataFields> table(required("settings", &PageLocalDataFields::settings));
        return table;
    }
};

// The one entry of a page's properties file that this reader looks into.
struct PagePropertiesFields {
    std::optional<std::string> localData;

    bool operator==(const PagePropertiesFields&) const = default;

    static const foundation::coding::RecordCoding<PagePropertiesFields>& coding()
    {
        using namespace foundation::coding;
        static const RecordCoding<PagePropertiesFields> table(
            lenient("com.vastel.vitrane.page.data", &PagePropertiesFields::localData));
        return table;
    }
};

template <typename Record> foundation::Result<Record, FileProblem> readRecord(const fs::path& file)
{
    using Outcome = foundation::Result<Record, FileProblem>;
    auto text = readTextFile(file);
    if (text.isFailure())
        return Outcome::failure(text.error());
    auto record = foundation::coding::decode<Record>(text.value());
    if (record.isFailure())
        return Outcome::failure(FileProblem{file, record.error().description()});
    return Outcome::success(std::move(record).value());
}

// A name from the package's own files, as one folder entry: no separators, nothing that climbs.
bool isPlainEntryName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

std::string upperCased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
    return text;
}

// The page in `folder`, or absent when it has no page manifest. A page whose settings cannot be
// read keeps its identifier as its name.
std::optional<SamplePage> readPage(const fs::path& folder)
{
    const auto manifest = readRecord<PageManifestFields>(folder / "manifest.json");
    if (manifest.isFailure()) {
        ui::Logger::log(ui::LogType::error, "Skipping a page folder: " + manifest.error().text());
        return std::nullopt;
    }
    SamplePage page;
    page.identifier = manifest.value().identifier;
    page.name = page.identifier;
    page.folder = folder;
    const std::string properties = manifest.value().pageProperties.value_or("properties.json");
    page.propertiesFile = folder / (isPlainEntryName(properties) ? properties : std::string("properties.json"));
    const auto fields = readRecord<PagePropertiesFields>(page.propertiesFile);
    if (fields.isSuccess() && fields.value().localData) {
        if (auto local = foundation::coding::decode<PageLocalDataFields>(*fields.value().localData); local.isSuccess())
            page.name = local.value().settings.name;
    }
    return page;
}

} // namespace

foundation::Result<std::string, FileProblem> readTextFile(const fs::path& file)
{
    using Outcome = foundation::Result<std::string, FileProblem>;
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return Outcome::failure(FileProblem{file, std::strerror(errno)});
    std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad())
        return Outcome::failure(FileProblem{file, "The file could not be read."});
    return Outcome::success(std::move(text));
}

foundation::Result<SamplePackage, FileProblem> SamplePackage::open(const fs::path& folder)
{
    using Outcome = foundation::Result<SamplePackage, FileProblem>;
    const auto manifestRead = readRecord<ManifestFields>(folder / "manifest.json");
    if (manifestRead.isFailure())
        return Outcome::failure(manifestRead.error());
    const ManifestFields& manifest = manifestRead.value();

    SamplePackage package;
    package.folder_ = folder;
    package.identifier_ = manifest.identifier;
    if (manifest.assetsDirectory && isPlainEntryName(*manifest.assetsDirectory))
        package.assetsDirectory_ = *manifest.assetsDirectory;

    // The listed order when the package has one, else every page folder, greatest name first.
    std::vector<std::string> identifiers;
    if (const auto listFile = folder / "pageIdentifiers.json"; fs::exists(listFile)) {
        auto list = readRecord<std::vector<std::string>>(listFile);
        if (list.isFailure())
            return Outcome::failure(list.error());
        identifiers = std::move(list).value();
    } else {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder, ignored))
            if (entry.path().extension() == ".qvpg")
                identifiers.push_back(entry.path().stem().string());
        std::sort(identifiers.begin(), identifiers.end(),
            [](const std::string& a, const std::string& b) { return upperCased(a) > upperCased(b); });
    }
    for (const auto& identifier : identifiers) {
        if (!isPlainEntryName(identifier))
            continue;
        if (auto page = readPage(folder / (upperCased(identifier) + ".qvpg")))
            package.pages_.push_back(std::move(*page));
    }
    if (package.pages_.empty())
        return Outcome::failure(FileProblem{folder, "The package has no page that can be read."});
    return Outcome::success(std::move(package));
}

fs::path SamplePackage::contentDataFile(std::string_view locale) const
{
    const std::string name(locale);
    return folder_ / "content_data" / ((isPlainEntryName(name) ? name : std::string("en_US")) + ".json");
}

const SamplePage* SamplePackage::page(std::string_view nameOrIdentifier) const
{
    for (const auto& page : pages_)
        if (page.name == nameOrIdentifier)
            return &page;
    const std::string wanted = upperCased(std::string(nameOrIdentifier));
    for (const auto& page : pages_)
        if (upperCased(page.identifier) == wanted)
            return &page;
    return nullptr;
}

fs::path showroomPackageFolder()
{
    return VITRANE_SHOWROOM_PACKAGE;
}

} // namespace vitrane::examples
