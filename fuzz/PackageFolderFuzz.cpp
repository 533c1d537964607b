// The three files of a package folder that its loader needs, made from the input: the first line is
// "manifest.json", the second the strings file, the rest the properties file with the local data
// record inside. What reads is written, read back with the same values and written again to the
// same text. Folder names the manifest gives are plain names whatever the input says.
#include <string>

#include "content/package/LocalPersistentPackageData.h"
#include "content/package/PackageFolderFormat.h"
#include "content/package/PackageManifest.h"
#include "fuzz/FuzzSupport.h"
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace {

using vitrane::core::LocalPersistentPackageData;
using vitrane::core::PackageManifest;

void checkManifest(std::string_view text)
{
    const auto manifest = fuzz::checkRoundTrip<PackageManifest>(text);
    if (!manifest)
        return;
    for (const auto& name : {manifest->assetsDirectoryName(), manifest->packageStringsName(),
             manifest->packagePropertiesName(), manifest->packageWebsitesName()})
        fuzz::check(vitrane::core::isPlainFileName(name), "a folder name from a manifest is a plain name");
}

void checkStrings(std::string_view text)
{
    const auto table = vitrane::core::parsePackageStrings(text);
    if (table.isFailure())
        return;
    const auto written = vitrane::core::packageStringsText(table.value());
    const auto again = vitrane::core::parsePackageStrings(written);
    fuzz::check(again.isSuccess() && again.value() == table.value(), "a string table reads back equal");
    fuzz::check(vitrane::core::packageStringsText(again.value()) == written, "a string table writes the same text");
}

bool sameExceptRecord(const boost::json::object& a, const boost::json::object& b)
{
    auto left = a;
    auto right = b;
    left.erase(vitrane::core::packageDataKey);
    right.erase(vitrane::core::packageDataKey);
    return fuzz::sameJSON(boost::json::value(std::move(left)), boost::json::value(std::move(right)));
}

void checkProperties(std::string_view text)
{
    fuzz::checkRoundTrip<LocalPersistentPackageData>(text);
    const auto read = vitrane::core::readPackageProperties(text);
    if (read.isFailure())
        return;
    const auto written = vitrane::core::packagePropertiesText(*read.value().properties, read.value().localData);
    if (written.isFailure() && written.error().description().find("nested deeper") != std::string::npos)
        return;
    fuzz::check(written.isSuccess(), "properties that read are written");
    const auto again = vitrane::core::readPackageProperties(written.value());
    fuzz::check(again.isSuccess(), "written properties read");
    fuzz::check(again.value().localData.has_value() == read.value().localData.has_value(),
        "the local data is kept or left out alike");
    if (read.value().localData) {
        fuzz::check(*again.value().localData == *read.value().localData, "the local data reads back equal");
        fuzz::check(sameExceptRecord(*again.value().properties, *read.value().properties),
            "the other properties read back equal");
    } else {
        fuzz::check(
            fuzz::sameJSON(boost::json::value(*again.value().properties), boost::json::value(*read.value().properties)),
            "properties without local data read back equal");
    }
    const auto rewritten = vitrane::core::packagePropertiesText(*again.value().properties, again.value().localData);
    fuzz::check(rewritten.isSuccess() && rewritten.value() == written.value(), "properties write the same text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const auto manifest = input.line();
    const auto strings = input.line();
    const auto properties = input.rest();
    checkManifest(manifest);
    checkStrings(strings);
    checkProperties(properties);
    for (const auto line : {manifest, strings}) {
        if (vitrane::core::isSafeLocaleIdentifier(line))
            fuzz::check(line.find('/') == std::string_view::npos && line.find("..") == std::string_view::npos,
                "a locale file name stays in its folder");
    }
    return 0;
}
