// The pricing manager against the test content server, with packages written by the package
// writer into a temporary packages folder and the real binding service applying the answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/errors/QVAError.h"
#include "app/server/tests/ServerTestSupport.h"
#include "app/updates/PricingManager.h"
#include "content/archive/tests/ArchiveTestSupport.h"
#include "content/bindingbrowser/BindingBrowserService.h"
#include "content/model/QuelmProject.h"
#include "content/package/Package.h"
#include "content/package/PackageContentServices.h"
#include "content/package/PackageSettings.h"
#include "foundation/coding/Coding.h"
#include "platform/defaults/DefaultsValue.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/support/AtomicFile.h"
#include "testsupport/logging/LogRecorder.h"

using vitrane::app::PricingData;
using vitrane::app::PricingManager;
using vitrane::app::QVAError;
namespace fs = std::filesystem;

namespace {

// The real binding service, with what each hand-over asked for.
class ObservedBindingService final : public vitrane::core::BindingBrowserServicing {
public:
    struct Handover {
        bool isFreshContent = false;
        std::vector<vitrane::core::QVXContentResponse> responses;
    };

    void fetchPackageContent(const std::shared_ptr<vitrane::core::Package>& package,
        std::vector<vitrane::core::Country> countries, bool asPreview,
        std::optional<std::vector<std::string>> filterKeys, bool shouldIncludeAccessories, bool shouldIncludeAssets,
        std::shared_ptr<vitrane::core::ActivityProgress> progress, Completion completion) override
    {
        vitrane::core::BindingBrowserService::shared()->fetchPackageContent(package, std::move(countries), asPreview,
            std::move(filterKeys), shouldIncludeAccessories, shouldIncludeAssets, std::move(progress),
            std::move(completion));
    }
    void handleRawContent(const std::shared_ptr<vitrane::core::Package>& package,
        std::vector<vitrane::core::Country> countries, std::vector<vitrane::core::QVXContentResponse> contentData,
        bool merging, bool shouldDownloadAssets, bool isFreshContent,
        std::shared_ptr<vitrane::core::ActivityProgress> progress, Completion completion) override
    {
        {
            const std::lock_guard lock(mutex_);
            handovers_.push_back({isFreshContent, contentData});
        }
        vitrane::core::BindingBrowserService::shared()->handleRawContent(package, std::move(countries),
            std::move(contentData), merging, shouldDownloadAssets, isFreshContent, std::move(progress),
            std::move(completion));
    }
    std::vector<Handover> handovers() const
    {
        const std::lock_guard lock(mutex_);
        return handovers_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Handover> handovers_;
};

std::string readText(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

const std::string priceAnswer
    = R"([{"locale":"de_CH","products":[{"title":"Price","identifier":"P1","value":"CHF 999"}],)"
      R"("accessories":[{"title":"Case","identifier":"A"}]}])";

std::string headerValue(const testsupport::RecordedRequest& request, std::string name)
{
    const auto lower = [](std::string text) {
        std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    for (const auto& [key, value] : request.headers) {
        if (lower(key) == lower(name))
            return value;
    }
    return {};
}

bool isUnknownQVAError(const PricingManager::Outcome& outcome)
{
    if (outcome.isSuccess())
        return false;
    const auto* error = outcome.error().as<QVAError>();
    return error && error->kind() == QVAError::Kind::unknown;
}

class PricingManagerTest : public server_tests::ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        vitrane::core::BindingBrowserServicing::setShared(binding_);
        package_ = makePackage("Demo");
    }
    void TearDown() override
    {
        vitrane::core::BindingBrowserServicing::setShared(nullptr);
        testsupport::drainMainLoop();
        ServerFixture::TearDown();
    }

    std::shared_ptr<vitrane::core::Package> makePackage(const std::string& name)
    {
        auto package = vitrane::core::Package::make();
        package->manifest.identifier = foundation::UUID::random();
        package->settings()->setQuelmProject(
            std::make_shared<vitrane::core::QuelmProject>(vitrane::core::DSGroup{1, "G"}, 7, "Spring", "",
                std::vector<std::string>{}, vitrane::core::ProjectContentSource::quelm));
        auto store = vitrane::core::Store::empty();
        store.storeNumber = "R123";
        store.country.countryName = "Switzerland";
        store.country.countryCode2L = "CH";
        store.country.countryCode3L = "CHE";
        store.defaultLocale = "de_CH";
        store.supportedLocales = {"de_CH"};
        package->setStore(store);
        archivetests::writePackage(*package, packages() / (name + ".qvpkg"));
        return package;
    }

    PricingManager manager()
    {
        return PricingManager(PricingManager::Collaborators{
            .isBuilderPreviewMode = [this] { return builderPreview_; },
            .networkManager = manager_,
            .userDefaults = standard_,
            .packagesFolder = packages(),
            .writeFile = writer_,
        });
    }

    // Prices for the identifier: the package's request with it and the answer above.
    PricingData pricesFor(const std::string& packageID) const
    {
        PricingData data;
        data.request = package_->contentRequest(false);
        data.request.packageId = packageID;
        data.response = foundation::coding::decode<std::vector<vitrane::core::QVXContentResponse>>(priceAnswer).value();
        return data;
    }

    struct Completed {
        PricingManager::Outcome outcome = PricingManager::Outcome::success({});
        bool onMainThread = false;
        std::size_t errorEventsThen = 0;
        std::size_t analyticsEventsThen = 0;
    };
    // Runs the call and the main loop until its completion.
    template <typename Call> Completed run(Call call)
    {
        std::optional<Completed> completed;
        call([&](PricingManager::Outcome outcome) {
            completed.emplace(Completed{std::move(outcome), platform::DispatchQueue::isMainThread(),
                errorEvents().size(), analytics_->events().size()});
        });
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return completed.has_value(); }, std::chrono::seconds(30)));
        if (!completed)
            return Completed{PricingManager::Outcome::failure(foundation::AnyError(std::string("no completion")))};
        return std::move(*completed);
    }

    std::vector<std::string> errorEvents() const
    {
        std::vector<std::string> texts;
        for (const auto& event : recorder_->events()) {
            if (event.eventType == vitrane::ui::SystemEventType::error)
                texts.push_back(event.message);
        }
        return texts;
    }
    std::vector<testsupport::RecordedRequest> priceRequests() const
    {
        return server_.requests("/api/v1/device/register/price");
    }

    fs::path pricingFile() const { return packages() / "pricing.json"; }
    fs::path backupFile() const { return packages() / "pricing.backup.json"; }

    std::shared_ptr<testsupport::SystemEventRecorder> recorder_ = testsupport::SystemEventRecorder::install();
    std::shared_ptr<ObservedBindingService> binding_ = std::make_shared<ObservedBindingService>();
    std::shared_ptr<vitrane::core::Package> package_;
    bool builderPreview_ = false;
    PricingManager::FileWriter writer_;
};

const server_tests::AnalyticsRecorder::Event fetchPricingError{
    "app-error", "AppError", {{"AppError", "fetch pricing error"}}};

TEST_F(PricingManagerTest, SavedPricesOfThePackageApplyWithoutARequest)
{
    const auto saved = pricesFor(package_->identifier().uuidString());
    ASSERT_FALSE(manager().save(saved));
    const auto completed = run([&](auto done) { manager().loadPricingData(package_, done); });

    ASSERT_TRUE(completed.outcome.isSuccess()) << completed.outcome.error().description();
    EXPECT_TRUE(priceRequests().empty());
    ASSERT_EQ(binding_->handovers().size(), 1U);
    EXPECT_FALSE(binding_->handovers()[0].isFreshContent);
    EXPECT_EQ(binding_->handovers()[0].responses, saved.response);
    EXPECT_EQ(recorder_->count(vitrane::ui::SystemEventType::info, "Pricing content data has been applied"), 1U);
    // The package keeps what it was given beside itself.
    EXPECT_TRUE(fs::exists(*package_->dataURL()));
    // The binding service merged the prices into the package's content.
    EXPECT_TRUE(package_->contentData("de_CH"));
}

TEST_F(PricingManagerTest, PricesOfAnotherPackageAreFetchedSavedAndTheOldFileBackedUp)
{
    ASSERT_FALSE(manager().save(pricesFor(foundation::UUID::random().uuidString())));
    const auto previous = readText(pricingFile());
    server_.script("POST", "/api/v1/device/register/price", testsupport::ScriptedAnswer{.body = priceAnswer});

    const auto completed = run([&](auto done) { manager().loadPricingData(package_, done); });

    ASSERT_TRUE(completed.outcome.isSuccess()) << completed.outcome.error().description();
    ASSERT_EQ(priceRequests().size(), 1U);
    const auto sent = foundation::coding::decode<vitrane::core::QVXContentRequest>(priceRequests()[0].body);
    ASSERT_TRUE(sent.isSuccess());
    EXPECT_EQ(sent.value().packageId, package_->identifier().uuidString());
    EXPECT_EQ(headerValue(priceRequests()[0], "X-Vastel-Client-Store-Number"), "R123");
    EXPECT_EQ(readText(backupFile()), previous);
    const auto saved = PricingData::fromFileText(readText(pricingFile()));
    ASSERT_TRUE(saved.isSuccess());
    EXPECT_EQ(saved.value().request, sent.value());
    ASSERT_EQ(binding_->handovers().size(), 1U);
    EXPECT_TRUE(binding_->handovers()[0].isFreshContent);
    EXPECT_EQ(binding_->handovers()[0].responses, saved.value().response);
}

TEST_F(PricingManagerTest, BuilderPreviewFetchesWithoutReadingTheFile)
{
    ASSERT_FALSE(manager().save(pricesFor(package_->identifier().uuidString())));
    builderPreview_ = true;
    server_.script("POST", "/api/v1/device/register/price", testsupport::ScriptedAnswer{.body = priceAnswer});

    const auto completed = run([&](auto done) { manager().loadPricingData(package_, done); });

    ASSERT_TRUE(completed.outcome.isSuccess());
    ASSERT_EQ(priceRequests().size(), 1U);
    EXPECT_TRUE(foundation::coding::decode<vitrane::core::QVXContentRequest>(priceRequests()[0].body).value().preview);
    ASSERT_EQ(binding_->handovers().size(), 1U);
    EXPECT_TRUE(binding_->handovers()[0].isFreshContent);
}

TEST_F(PricingManagerTest, APreviewPackageNeverReusesSavedPricesButAppliesFreshOnes)
{
    const auto previewID = foundation::UUID::random();
    package_->setPreviewPackageID(previewID);
    ASSERT_FALSE(manager().save(pricesFor(package_->identifier().uuidString())));
    testsupport::LogRecorder log;

    // Loaded by the manifest identifier, refused by the preview identifier.
    const auto loaded = run([&](auto done) { manager().loadPricingData(package_, done); });
    EXPECT_TRUE(isUnknownQVAError(loaded.outcome));
    EXPECT_TRUE(priceRequests().empty());
    EXPECT_TRUE(binding_->handovers().empty());
    EXPECT_EQ(log.messages(foundation::logging::Level::warning),
        std::vector<std::string>{"Can not apply pricing data from " + package_->identifier().uuidString()
            + " to package " + previewID.uuidString()});

    server_.script("POST", "/api/v1/device/register/price", testsupport::ScriptedAnswer{.body = priceAnswer});
    const auto fetched = run([&](auto done) { manager().fetchPricingData(package_, done); });
    ASSERT_TRUE(fetched.outcome.isSuccess()) << fetched.outcome.error().description();
    ASSERT_EQ(priceRequests().size(), 1U);
    EXPECT_EQ(foundation::coding::decode<vitrane::core::QVXContentRequest>(priceRequests()[0].body).value().packageId,
        previewID.uuidString());
    EXPECT_EQ(binding_->handovers().size(), 1U);
}

TEST_F(PricingManagerTest, DifferingAccessoriesAreLoggedOnceAndStillApplied)
{
    testsupport::LogRecorder log;
    auto data = pricesFor(package_->effectiveIdentifier().uuidString());
    data.request.accessories = {"B", "A", "A"};
    auto matching = data.response[0];
    matching.locale = "fr_CH";
    matching.accessories = {vitrane::core::ContentDataDictionary(), vitrane::core::ContentDataDictionary()};
    matching.accessories[0].identifier = "B";
    matching.accessories[1].identifier = "A";
    data.response[0].accessories.push_back(data.response[0].accessories[0]);
    data.response[0].accessories[1].identifier = "C";
    data.response.push_back(matching);

    const auto completed = run([&](auto done) { manager().apply(data, package_, true, done); });

    EXPECT_TRUE(completed.outcome.isSuccess());
    EXPECT_EQ(log.messages(foundation::logging::Level::warning),
        std::vector<std::string>{"Accessories mismatch! Request: [A, A, B] Response: [A, C] locale: de_CH"});
    EXPECT_EQ(binding_->handovers().size(), 1U);

    // Without accessories asked for there is nothing to compare.
    data.request.accessories.clear();
    const auto unchecked = run([&](auto done) { manager().apply(data, package_, true, done); });
    EXPECT_TRUE(unchecked.outcome.isSuccess());
    EXPECT_EQ(log.messages(foundation::logging::Level::warning).size(), 1U);
}

TEST_F(PricingManagerTest, DataOfAnotherPackageIsNotApplied)
{
    const auto completed = run(
        [&](auto done) { manager().apply(pricesFor(foundation::UUID::random().uuidString()), package_, true, done); });
    EXPECT_TRUE(isUnknownQVAError(completed.outcome));
    EXPECT_TRUE(binding_->handovers().empty());
    EXPECT_EQ(recorder_->count("Pricing content data has been applied"), 0U);
}

TEST_F(PricingManagerTest, SavingRotatesTheFilesOnlyOnceTheNewTextIsWritten)
{
    auto pricing = manager();
    const auto first = pricesFor("FIRST");
    ASSERT_FALSE(pricing.save(first));
    EXPECT_FALSE(fs::exists(backupFile()));
    EXPECT_EQ(PricingData::fromFileText(readText(pricingFile())).value(), first);
    EXPECT_EQ(recorder_->count(vitrane::ui::SystemEventType::info, "Pricing data for FIRST saved to disk"), 1U);

    ASSERT_FALSE(pricing.save(pricesFor("SECOND")));
    const auto firstText = readText(backupFile());
    ASSERT_FALSE(pricing.save(pricesFor("THIRD")));
    EXPECT_NE(readText(backupFile()), firstText);
    EXPECT_EQ(PricingData::fromFileText(readText(backupFile())).value(), pricesFor("SECOND"));
    EXPECT_EQ(PricingData::fromFileText(readText(pricingFile())).value(), pricesFor("THIRD"));

    // A write that fails leaves both files as they were.
    const auto current = readText(pricingFile());
    const auto backup = readText(backupFile());
    writer_ = [](const fs::path&, std::string_view) { return std::make_error_code(std::errc::no_space_on_device); };
    const auto failure = manager().save(pricesFor("FOURTH"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(readText(pricingFile()), current);
    EXPECT_EQ(readText(backupFile()), backup);
    EXPECT_EQ(recorder_->count(vitrane::ui::SystemEventType::info, "Pricing data for FOURTH saved to disk"), 0U);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(packages()))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Demo.qvpkg", "pricing.backup.json", "pricing.json"}));
}

TEST_F(PricingManagerTest, ARefusedAnswerLeavesTheFileAndFailsOnTheMainQueue)
{
    ASSERT_FALSE(manager().save(pricesFor("OTHER")));
    const auto saved = readText(pricingFile());
    server_.script("POST", "/api/v1/device/register/price", testsupport::ScriptedAnswer{.status = 404, .body = "{}"});

    const auto completed = run([&](auto done) { manager().loadPricingData(package_, done); });

    EXPECT_TRUE(completed.outcome.isFailure());
    EXPECT_TRUE(completed.onMainThread);
    EXPECT_EQ(readText(pricingFile()), saved);
    EXPECT_FALSE(fs::exists(backupFile()));
    const auto prefix = "Fetch pricing for package " + package_->identifier().uuidString() + " error: ";
    ASSERT_EQ(errorEvents().size(), 1U);
    EXPECT_EQ(errorEvents()[0].rfind(prefix, 0), 0U) << errorEvents()[0];
    EXPECT_EQ(completed.errorEventsThen, 1U);
    EXPECT_EQ(completed.analyticsEventsThen, 1U);
    EXPECT_EQ(analytics_->events(), std::vector<server_tests::AnalyticsRecorder::Event>{fetchPricingError});
    EXPECT_TRUE(binding_->handovers().empty());
}

TEST_F(PricingManagerTest, ATransportFailureReportsTheTransactionAndTheError)
{
    server_.stop();
    const auto completed = run([&](auto done) { manager().fetchPricingData(package_, done); });

    EXPECT_TRUE(completed.outcome.isFailure());
    EXPECT_TRUE(completed.onMainThread);
    const auto id = package_->identifier().uuidString();
    ASSERT_EQ(errorEvents().size(), 2U);
    EXPECT_EQ(errorEvents()[0], "Fetch pricing for package " + id + " failed: TXN ID: ");
    EXPECT_EQ(errorEvents()[1].rfind("Fetch pricing for package " + id + " error: ", 0), 0U);
    EXPECT_EQ(analytics_->events(),
        (std::vector<server_tests::AnalyticsRecorder::Event>{fetchPricingError, fetchPricingError}));
    EXPECT_FALSE(fs::exists(pricingFile()));
}

TEST_F(PricingManagerTest, APackageWithoutAProjectFailsAtOnce)
{
    package_->settings()->setQuelmProject(vitrane::core::QuelmProject::empty());
    const auto completed = run([&](auto done) { manager().fetchPricingData(package_, done); });
    EXPECT_TRUE(isUnknownQVAError(completed.outcome));
    EXPECT_EQ(errorEvents(), std::vector<std::string>{"Could not find Quelm project for the package"});
    EXPECT_TRUE(priceRequests().empty());
}

TEST_F(PricingManagerTest, TheAwaitableFetchGivesTheCompletionsOutcome)
{
    server_.script("POST", "/api/v1/device/register/price",
        std::vector<testsupport::ScriptedAnswer>{{.body = priceAnswer}, {.status = 500, .body = "{}"}});
    for (const bool succeeds : {true, false}) {
        auto future = manager().fetchPricingData(package_);
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return future.peek().has_value(); }, std::chrono::seconds(30)));
        EXPECT_EQ(future.peek()->isSuccess(), succeeds);
    }
}

TEST_F(PricingManagerTest, PricingFilesAreDeletedOnlyWhilePreviewing)
{
    auto pricing = manager();
    ASSERT_FALSE(pricing.save(pricesFor("FIRST")));
    ASSERT_FALSE(pricing.save(pricesFor("SECOND")));
    const auto deleting = "Deleting existing Pricing files before Preview on Device starts";

    EXPECT_FALSE(pricing.deletePricingFiles());
    EXPECT_TRUE(fs::exists(pricingFile()));
    EXPECT_TRUE(fs::exists(backupFile()));
    EXPECT_EQ(recorder_->count(deleting), 0U);

    standard_->set("isPreviewingPackage", platform::DefaultsValue(true));
    EXPECT_FALSE(pricing.deletePricingFiles());
    EXPECT_FALSE(fs::exists(pricingFile()));
    EXPECT_FALSE(fs::exists(backupFile()));
    // With neither file only the event.
    EXPECT_FALSE(pricing.deletePricingFiles());
    EXPECT_EQ(recorder_->count(vitrane::ui::SystemEventType::info, deleting), 2U);
}

} // namespace
