#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/files/JSONCoding.h"
#include "content/package/PreviewCanvasSettings.h"
#include "content/package/tests/PackageSettingsTestSupport.h"

using namespace vitrane::core;
using namespace packagesettingstests;

namespace {

std::shared_ptr<PreviewCanvasSettings> readCanvas(const std::string& text)
{
    auto read = decodeJSON<std::shared_ptr<PreviewCanvasSettings>>(text);
    return read.isSuccess() ? read.value() : nullptr;
}

TEST(PreviewCanvasSettings, ReadsKeyByKey)
{
    const auto empty = readCanvas("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->previewDevice(), vitrane::ui::PreviewDeviceProperties{});
    EXPECT_EQ(empty->previewDevice().device, vitrane::ui::LivePreviewDevice::phoneStandard);
    EXPECT_EQ(empty->zoomScale(), 1.0);

    const auto odd = readCanvas(
        R"({"zoomScale":true,"canvasWidth":800,"previewDevice":{"device":"toaster","orientation":"Landscape"}})");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->zoomScale(), 1.0);
    EXPECT_EQ(odd->canvasWidth(), 800);
    EXPECT_EQ(odd->canvasHeight(), 1024);
    EXPECT_EQ(odd->previewDevice(), vitrane::ui::PreviewDeviceProperties{});
    EXPECT_FALSE(readCanvas("[]"));
}

TEST(PreviewCanvasSettings, WrittenFieldsReadBackAndLayersTakeClicksAgain)
{
    PreviewCanvasSettings canvas;
    canvas.setPreviewDevice({vitrane::ui::LivePreviewDevice::tabletWide, vitrane::ui::DeviceOrientation::landscape});
    canvas.setZoomScale(0.75);
    canvas.setCanvasWidth(2048);
    canvas.setCanvasHeight(-3);
    canvas.setLayerInteraction(false);
    const auto text = encodeJSON(canvas);
    ASSERT_TRUE(text.isSuccess());
    EXPECT_EQ(text.value().find("layerInteraction"), std::string::npos);
    const auto back = readCanvas(text.value());
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == canvas);
    EXPECT_TRUE(back->layerInteraction());
}

TEST(DataInspectorFilter, StartsWithTheUnitedStatesAndNoAccessories)
{
    DataInspectorFilter filter;
    EXPECT_EQ(filter.filteredCountries(), Country::unitedStates());
    EXPECT_TRUE(filter.filteredAccessoryMPNs().empty());
    int changes = 0;
    auto watch = filter.objectWillChange().sink([&](const auto&) { ++changes; });
    filter.setFilteredAccessoryMPNs({"MX1"});
    EXPECT_EQ(changes, 1);
}

class PackageAttractLoops : public PackageSettingsTest {
protected:
    const DeviceType phone{"P", "Phone"};
    const DeviceType phoneMini{"P.MINI", "Mini"};
    const DeviceType tablet{"T", "Tablet"};
};

TEST_F(PackageAttractLoops, NothingTargetedNeedsNothing)
{
    PackageSettings settings;
    EXPECT_TRUE(settings.uniqueTargetDeviceInfo().includedDevices.empty());
    settings.updateAttractLoopsMap({"Phone Loop"});
    EXPECT_TRUE(settings.attractLoopsMap().empty());
    EXPECT_TRUE(settings.hasAttractLoopsForAllTargetDevices());
}

TEST_F(PackageAttractLoops, ASubFamilyStandsForItsFamily)
{
    PackageSettings settings;
    settings.setProductFamilies({phone, tablet});
    settings.setProductSubFamilies({phoneMini, {"..X..", "Dots"}});
    const auto info = settings.uniqueTargetDeviceInfo();
    EXPECT_EQ(info.excludedFamilies, (std::set<std::string>{"P", "X"}));
    EXPECT_EQ(info.includedDevices.size(), 3u);
    EXPECT_FALSE(info.includedDevices.contains(phone));

    settings.setAttractLoopsMap(
        {{phone, AttractLoop::deviceType("Old")}, {{"T", "Tablet 2"}, AttractLoop::overrideValue("x")}});
    EXPECT_FALSE(settings.hasAttractLoopsForAllTargetDevices()) << "a code without a dot has no family to fall back on";
    int changes = 0;
    auto watch = settings.objectWillChange().sink([&](const auto&) { ++changes; });
    settings.updateAttractLoopsMap({"Tablet Loop", "Mini Loop"});
    EXPECT_EQ(changes, 4) << "three entries added, one removed";
    const auto& map = settings.attractLoopsMap();
    EXPECT_FALSE(map.contains(phone));
    EXPECT_EQ(map.at(phoneMini), AttractLoop::deviceType("Mini Loop"));
    EXPECT_EQ(map.at(tablet), AttractLoop::deviceType("Tablet Loop")) << "an entry of another name does not count";
    EXPECT_EQ(map.at({"..X..", "Dots"}), AttractLoop::deviceType("Tablet Loop")) << "no name matches: the first";
    EXPECT_TRUE(settings.hasAttractLoopsForAllTargetDevices());

    // With nothing offered, only the family entries go.
    settings.setAttractLoopsMap({{phone, AttractLoop::deviceType("Old")}});
    settings.updateAttractLoopsMap({});
    EXPECT_TRUE(settings.attractLoopsMap().empty());
}

TEST_F(PackageAttractLoops, ALookupFallsBackToTheFamilyForDottedCodesOnly)
{
    PackageSettings settings;
    settings.setAttractLoopsMap({{phone, AttractLoop::deviceType("Phone Loop")}});
    EXPECT_EQ(settings.attractLoop("P"), AttractLoop::deviceType("Phone Loop"));
    EXPECT_EQ(settings.attractLoop("P.MAX"), AttractLoop::deviceType("Phone Loop"));
    EXPECT_EQ(settings.attractLoop("P."), std::nullopt);
    EXPECT_EQ(settings.attractLoop("PX"), std::nullopt);
    EXPECT_EQ(settings.attractLoop("T.MAX"), std::nullopt);

    // A family targeted through a dotted sub-family is covered by the family's entry.
    settings.setProductSubFamilies({{"P.MAX", "Max"}});
    EXPECT_TRUE(settings.hasAttractLoopsForAllTargetDevices());
}

} // namespace
