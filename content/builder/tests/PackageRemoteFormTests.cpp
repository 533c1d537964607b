#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <boost/json.hpp>

#include "content/builder/PackageRemoteForm.h"
#include "content/builder/RemoteForms.h"
#include "content/builder/ServerDateFormatter.h"
#include "content/package/AttractLoop.h"
#include "content/package/Package.h"
#include "content/pages/Page.h"
#include "foundation/coding/Coding.h"

using namespace vitrane::core;

namespace {

const auto packageIdentifier = *foundation::UUID::fromString("6F9619FF-8B86-D011-B42D-00C04FC964FF");
const auto otherPackage = *foundation::UUID::fromString("0E984725-C51C-4BF4-9960-E1C80E27ABA0");

std::shared_ptr<Package> testPackage()
{
    auto package = Package::make();
    package->manifest.identifier = packageIdentifier;
    return package;
}

std::string packageForm(boost::json::object changes = {})
{
    boost::json::object form{{"description", "d"}, {"creationDate", "2024-03-05T14:07:09.123+01:00"},
        {"frameworkVersion", 7}, {"pages", boost::json::array{}}, {"countries", boost::json::array{"US"}},
        {"targetSubFamilyDevices", boost::json::array{}}, {"lastModifiedByDsId", 2},
        {"type", "com.vastel.vitrane.package"}, {"quelmDsGroup", 1}, {"identifier", packageIdentifier.uuidString()},
        {"lastModifiedDate", "2024-03-06T10:00:00.000Z"}, {"status", "IN-REVIEW"}, {"name", "From server"},
        {"internalProperties", R"({"key":"value"})"}, {"targetFamilyDevices", boost::json::array{}}, {"version", 5}};
    for (const auto& [key, value] : changes) {
        if (value.is_null())
            form.erase(key);
        else
            form[key] = value;
    }
    return boost::json::serialize(form);
}

std::optional<PackageError::Kind> kindOf(const Package::Failure& failure)
{
    if (!failure || !failure->is<PackageError>())
        return std::nullopt;
    return failure->as<PackageError>()->kind();
}

TEST(PackageServerForm, TakesTheServersForm)
{
    auto package = testPackage();
    const auto small = std::string("00000000-0000-0000-0000-00000000000A");
    const auto great = std::string("F0000000-0000-0000-0000-000000000000");
    ASSERT_FALSE(
        updateFromRemoteForm(*package, packageForm({{"pages", boost::json::array{small, "page one", great}}})));
    EXPECT_EQ(package->pageIdentifiers,
        (std::vector<foundation::UUID>{*foundation::UUID::fromString(great), *foundation::UUID::fromString(small)}));
    EXPECT_EQ(package->status(), PackageStatus::review);
    EXPECT_EQ(package->contentVersion, 5);
    EXPECT_FALSE(package->isNewerFormatThanServer);
    EXPECT_EQ(package->settings()->packageName(), "From server");
    using namespace std::chrono;
    EXPECT_EQ(package->settings()->created(),
        sys_days{2024y / March / 5} + hours{13} + minutes{7} + seconds{9} + milliseconds{123});
    EXPECT_EQ(boost::json::serialize(package->properties()), R"({"key":"value"})");
}

TEST(PackageServerForm, LenientValues)
{
    auto package = testPackage();
    ASSERT_FALSE(updateFromRemoteForm(*package,
        packageForm({{"status", "SHIPPED"}, {"name", ""}, {"creationDate", "2024-03-05"},
            {"internalProperties", "no JSON"}, {"frameworkVersion", 6}})));
    EXPECT_EQ(package->status(), PackageStatus::draft);
    EXPECT_EQ(package->settings()->packageName(), "Untitled Package");
    EXPECT_FALSE(package->settings()->created().has_value());
    EXPECT_TRUE(package->properties().empty());
    EXPECT_TRUE(package->isNewerFormatThanServer);
}

TEST(PackageServerForm, RefusedFormsChangeNothing)
{
    const std::pair<boost::json::object, PackageError::Kind> cases[] = {
        {{{"frameworkVersion", 8}}, PackageError::Kind::unsupportedVersion},
        {{{"identifier", otherPackage.uuidString()}}, PackageError::Kind::inconsistentData},
        {{{"type", "com.vastel.vitrane.page"}}, PackageError::Kind::inconsistentData},
        {{{"description", nullptr}}, PackageError::Kind::cantDecodeServerData},
    };
    for (const auto& [changes, kind] : cases) {
        SCOPED_TRACE(boost::json::serialize(changes));
        auto package = testPackage();
        EXPECT_EQ(kindOf(updateFromRemoteForm(*package, packageForm(changes))), kind);
        EXPECT_TRUE(package->properties().empty());
        EXPECT_EQ(package->status(), PackageStatus::local);
        EXPECT_EQ(package->contentVersion, 0);
    }
}

TEST(PackageServerForm, SaveAnswers)
{
    auto package = testPackage();
    EXPECT_FALSE(updateFromSaveResponse(*package, R"({"version":12})"));
    EXPECT_EQ(package->contentVersion, 12);
    EXPECT_EQ(
        kindOf(updateFromSaveResponse(*package, R"({"repository":"r"})")), PackageError::Kind::cantDecodeServerData);
}

TEST(PackageServerForm, EncodesADraft)
{
    auto package = testPackage();
    package->assignStatus(PackageStatus::draft);
    package->settings()->setCountries({Country::unitedStates()});
    package->settings()->setAttractLoopsMap({{DeviceType{"P", "Phone"}, AttractLoop::deviceType("loop")},
        {DeviceType{"D", "Pad"}, AttractLoop::overrideValue("custom")}});
    package->addPages({Page::make(otherPackage)});
    auto text = encodeRemoteForm(*package, 77);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->find('\n'), std::string::npos);
    const auto json = boost::json::parse(*text).as_object();
    EXPECT_FALSE(json.contains("originalPackageId"));
    EXPECT_EQ(json.at("internalProperties"), "{}");
    EXPECT_EQ(json.at("priceProductCodes"), boost::json::array{});
    EXPECT_EQ(json.at("deviceTypes"), (boost::json::object{{"D", "custom"}, {"P", "loop"}}));
    EXPECT_EQ(json.at("countries"), boost::json::array{"US"});
    EXPECT_EQ(json.at("pages"), boost::json::array{otherPackage.uuidString()});
    EXPECT_EQ(json.at("dsId"), 77);
    EXPECT_EQ(json.at("status"), "DRAFT");
    EXPECT_EQ(json.at("frameworkVersion"), 7);
    auto form = foundation::coding::decode<PackageRemoteEncodedData>(*text);
    ASSERT_TRUE(form.isSuccess());

    package->duplicateOfPackage = otherPackage;
    text = encodeRemoteForm(*package, 77);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(boost::json::parse(*text).at("originalPackageId"), boost::json::value(otherPackage.uuidString()));
}

TEST(PackageServerForm, FilteringWithoutACatalogueChangesNothing)
{
    PackageRemoteEncodedData form;
    form.targetFamilyDevices = {{"A", "Family A"}, {"B", "Family B"}};
    form.targetSubFamilyDevices = {{"A1", "Sub A1"}};
    EXPECT_EQ(filterTargetDeviceData(form), form);
}

TEST(ServerDates, ReadsOnlyTheServersForm)
{
    using namespace std::chrono;
    const auto day = sys_days{2024y / March / 5};
    const std::pair<const char*, std::optional<system_clock::time_point>> cases[] = {
        {"2024-03-05T14:07:09.123+01:00", day + hours{13} + minutes{7} + seconds{9} + milliseconds{123}},
        {"2024-03-05T14:07:09.123Z", day + hours{14} + minutes{7} + seconds{9} + milliseconds{123}},
        {"2024-03-05T00:30:00.000-02:30", day + hours{3}},
        {"2024-03-05", std::nullopt},
        {"2024-03-05T14:07:09Z", std::nullopt},
        {"2024-02-30T14:07:09.123Z", std::nullopt},
        {"2024-03-05T24:00:00.000Z", std::nullopt},
        {"2024-03-05T14:07:09.123+01:00 ", std::nullopt},
        {"2024-03-05 14:07:09.123+01:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, date] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(serverDateFormatter().date(text), date);
    }
    const auto date = day + hours{23} + milliseconds{5};
    EXPECT_EQ(serverDateFormatter().string(date), "2024-03-05T23:00:00.005Z");
    EXPECT_EQ(serverDateFormatter().date(serverDateFormatter().string(date)), date);
}

} // namespace
