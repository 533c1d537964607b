#include <gtest/gtest.h>

#include <fstream>

#include "platform/ui/description/ViewNode.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/layout/ImageLoader.h"
#include "storefinder/systempermissions/ModuleBundle.h"
#include "storefinder/systempermissions/Permission.h"
#include "testsupport/TempFolder.h"

namespace sp = vendrel::systempermissions;
namespace fs = std::filesystem;

namespace {

void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream(path) << text;
}

} // namespace

TEST(ModuleBundle, TheFirstCandidateHoldingTheBundleWins)
{
    testsupport::TempFolder root;
    auto first = root.path() / "first";
    auto second = root.path() / "second";
    auto third = root.path() / "third";
    for (const auto& folder : {first, second, third}) {
        fs::create_directories(folder);
    }
    EXPECT_FALSE(sp::findModuleBundle({first, second, third}).has_value());
    // A file of that name is no bundle.
    writeText(first / "Vendrel_SystemPermissions.bundle", "");
    fs::create_directories(third / "Vendrel_SystemPermissions.bundle");
    EXPECT_EQ(sp::findModuleBundle({{}, first, second, third}), third / "Vendrel_SystemPermissions.bundle");
    fs::create_directories(second / "Vendrel_SystemPermissions.bundle");
    EXPECT_EQ(sp::findModuleBundle({first, second, third}), second / "Vendrel_SystemPermissions.bundle");
}

TEST(ModuleBundle, ColoursComeFromTheBundlesFile)
{
    testsupport::TempFolder bundle;
    EXPECT_FALSE(sp::bundleColor(bundle.path(), "warningColor").has_value());
    writeText(bundle.path() / "colors.json", R"({"warningColor": {"light": "#FF8000", "dark": "#336699"},
        "broken": {"light": "#12"}, "plain": {"light": "#000000"}})");
    auto warning = sp::bundleColor(bundle.path(), "warningColor");
    ASSERT_TRUE(warning.has_value());
    EXPECT_DOUBLE_EQ(warning->r, 1.0);
    EXPECT_DOUBLE_EQ(warning->g, 128 / 255.0);
    EXPECT_DOUBLE_EQ(warning->b, 0.0);
    EXPECT_TRUE(warning->isAdaptive());
    EXPECT_DOUBLE_EQ(warning->dark.b, 0x99 / 255.0);
    EXPECT_FALSE(sp::bundleColor(bundle.path(), "broken").has_value());
    EXPECT_FALSE(sp::bundleColor(bundle.path(), "missing").has_value());
    EXPECT_FALSE(sp::bundleColor(bundle.path(), "plain")->isAdaptive());
    writeText(bundle.path() / "colors.json", "{not json");
    EXPECT_FALSE(sp::bundleColor(bundle.path(), "warningColor").has_value());
}

TEST(ModuleBundle, TheInstalledBundleHoldsItsImagesAndColour)
{
    const auto& bundle = sp::moduleBundle();
    EXPECT_EQ(bundle.filename(), "Vendrel_SystemPermissions.bundle");
    EXPECT_TRUE(fs::is_regular_file(bundle / "bluetooth.svg"));
    EXPECT_TRUE(fs::is_regular_file(bundle / "vocara.svg"));
    EXPECT_TRUE(sp::bundleColor(bundle, "warningColor").has_value());
    EXPECT_TRUE(sp::warningColor().isAdaptive());

    sp::installPermissionSymbols();
    using platform::ui::ImageLoader;
    using platform::ui::ImageSource;
    auto unknown = ImageLoader::load(ImageSource{ImageSource::Kind::symbol, "no.such.symbol.anywhere", {}, {}});
    for (auto permission : sp::allPermissions) {
        auto image = sp::image(sp::propertyKey(permission));
        SCOPED_TRACE(image.name);
        auto loaded = ImageLoader::load(ImageSource{ImageSource::Kind::symbol, image.name, {}, {}});
        EXPECT_NE(loaded, nullptr);
        EXPECT_NE(loaded, unknown);
    }
}
