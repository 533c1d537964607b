// Store photographs fetched over TLS from a server on 127.0.0.1 (its certificate made for the
// test), shown by the closest-store card and by the automatic finder; the finder's model, which
// geocodes on a Nominatim-shaped service on 127.0.0.1.
#include <gtest/gtest.h>

#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <thread>

#include "platform/defaults/UserDefaults.h"
#include "platform/location/FixedLocationProvider.h"
#include "platform/location/Geocoder.h"
#include "platform/ui/host/ViewHost.h"
#include "storefinder/autostore/AsyncImage.h"
#include "storefinder/autostore/AutomaticStoreFinderView.h"
#include "storefinder/autostore/StoreFinderData.h"
#include "storefinder/autostore/StoreImage.h"
#include "storefinder/autostoreui/ClosestStoreView.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/certificates/CertificateMaker.h"
#include "testsupport/location/NominatimServer.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using vendrel::autostore::AutomaticStoreFinderView;
using vendrel::autostore::Store;
using vendrel::autostore::StoreFinderData;

namespace {

template <typename T> T* fromPEM(const std::string& text, T* (*read)(BIO*, T**, pem_password_cb*, void*))
{
    BIO* memory = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
    T* value = read(memory, nullptr, nullptr, nullptr);
    BIO_free(memory);
    return value;
}

// The image service on 127.0.0.1 over TLS: "P1" is a red picture, "P2" a picture over the
// size limit, anything else 404.
class PhotoServer {
public:
    PhotoServer()
        : chain_(testsupport::makeChain())
        , server_([this](SSL_CTX& context) {
            X509* leaf = fromPEM<X509>(chain_.leaf.pem, PEM_read_bio_X509);
            X509* intermediate = fromPEM<X509>(chain_.intermediate.pem, PEM_read_bio_X509);
            EVP_PKEY* key = fromPEM<EVP_PKEY>(chain_.leaf.privateKeyPEM, PEM_read_bio_PrivateKey);
            const bool ready = leaf && intermediate && key && SSL_CTX_use_certificate(&context, leaf) == 1
                && SSL_CTX_add_extra_chain_cert(&context, intermediate) == 1
                && SSL_CTX_use_PrivateKey(&context, key) == 1;
            X509_free(leaf);
            EVP_PKEY_free(key);
            return ready;
        })
    {
        const auto red = testsupport::ui::stripedPng({64, 36}, {Color::red()});
        // The same picture with bytes after its end: a decoder would take it, the size limit does not.
        auto large = red;
        large.resize(red.size() + 4096, 0);
        limit_ = static_cast<std::int64_t>(red.size()) + 100;
        server_.Get(R"(/cmc/brastow/store/16_9/(.*)\.png)",
            [red, large](const httplib::Request& request, httplib::Response& response) {
                const auto number = request.matches[1].str();
                if (number == "P1" || number == "P2") {
                    const auto& bytes = number == "P1" ? red : large;
                    response.set_content(std::string(bytes.begin(), bytes.end()), "image/png");
                } else {
                    response.status = 404;
                }
            });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::yield();
        }
        vendrel::autostore::setStoreImageHost("127.0.0.1:" + std::to_string(port_));
        vendrel::autostore::setAsyncImageSettings(
            {.maximumBytes = limit_, .trustedRootCertificatesPEM = chain_.root.pem});
    }
    ~PhotoServer()
    {
        server_.stop();
        thread_.join();
        vendrel::autostore::setStoreImageHost(std::string(vendrel::autostore::defaultStoreImageHost));
        vendrel::autostore::setAsyncImageSettings({});
    }

private:
    testsupport::CertificateChain chain_;
    httplib::SSLServer server_;
    int port_ = 0;
    std::int64_t limit_ = 0;
    std::thread thread_;
};

struct FinderTexts : vendrel::autostore::AutomaticStoreFinderViewData {
    std::string sectionTitle() const override { return "Your Store"; }
    std::string imageUnavailableTitle() const override { return "No Photo"; }
};

// A geocoder whose answers the test gives, one request at a time.
struct HeldGeocoder : platform::Geocoder {
    std::vector<std::pair<platform::Location, Completion>> requests;
    void reverseGeocode(const platform::Location& location, Completion completion) override
    {
        requests.emplace_back(location, std::move(completion));
    }
};

bool settleHost(ViewHost& host, const std::function<bool()>& done)
{
    return testsupport::runMainLoopUntil(
        [&] {
            testsupport::ui::pumpUntilIdle(host, std::chrono::milliseconds(100));
            return done();
        },
        std::chrono::seconds(20));
}

View finderView(std::optional<Store> selected, std::shared_ptr<platform::LocationProvider> provider = nullptr,
    std::shared_ptr<platform::Geocoder> geocoder = nullptr)
{
    if (!provider) {
        provider = std::make_shared<platform::FixedLocationProvider>();
    }
    return makeView<AutomaticStoreFinderView>(std::make_shared<FinderTexts>(), std::move(selected),
        [provider, geocoder] { return StoreFinderData::make(provider, geocoder); });
}

} // namespace

TEST(StorePhotograph, CardShowsProgressUntilThePictureArrives)
{
    PhotoServer server;
    for (const char* number : {"P1", "P404", "P2"}) {
        SCOPED_TRACE(number);
        ViewHost host(
            makeView<vendrel::autostoreui::StoreImage_zudOS>(Store("S", 0, 0, std::string(number))), {600, 400});
        host.update();
        ASSERT_TRUE(host.frame("closestStore.progress")) << host.description();
        EXPECT_LE(host.frame("closestStore.progress")->width(), 500);
        if (std::string(number) == "P1") {
            ASSERT_TRUE(settleHost(host, [&] { return host.frame("closestStore.photo").has_value(); }));
            ASSERT_TRUE(testsupport::ui::waitForPictures(host));
            const auto photo = *host.frame("closestStore.photo");
            EXPECT_LE(photo.width(), 500);
            const auto bitmap = host.render();
            EXPECT_TRUE(testsupport::ui::sameColor(
                bitmap.pixel(static_cast<int>(photo.midX()), static_cast<int>(photo.midY())), Color::red()));
        } else {
            // An error answer, or a body over the limit, leaves the progress indicator.
            testsupport::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(1500));
            testsupport::ui::pumpUntilIdle(host);
            EXPECT_TRUE(host.frame("closestStore.progress"));
            EXPECT_FALSE(host.frame("closestStore.photo"));
        }
    }
}

TEST(StorePhotograph, FinderRowByPhase)
{
    PhotoServer server;
    struct Row {
        const char* number;
        const char* shown;
    };
    for (const Row& row :
        {Row{"P1", "finder.photo"}, Row{"P404", "finder.unavailable"}, Row{"P2", "finder.unavailable"}}) {
        SCOPED_TRACE(row.number);
        ViewHost host(finderView(Store("S", 0, 0, std::string(row.number))), {600, 800});
        host.update();
        const auto progress = host.frame("finder.progress");
        ASSERT_TRUE(progress) << host.description();
        EXPECT_GE(progress->height(), 300);
        // The phase changes with a spring: wait until it has settled.
        ASSERT_TRUE(settleHost(host, [&] { return host.frame(row.shown).has_value() && !host.isAnimating(); }))
            << host.description();
        if (std::string(row.number) == "P1") {
            ASSERT_TRUE(testsupport::ui::waitForPictures(host));
            testsupport::ui::pumpUntilIdle(host);
            const auto photo = *host.frame("finder.photo");
            const auto section = *host.frame("finder.section");
            EXPECT_NEAR(photo.width(), section.width(), 1) << "the picture fills the row";
            const auto bitmap = host.render();
            EXPECT_TRUE(testsupport::ui::sameColor(
                bitmap.pixel(static_cast<int>(photo.midX()), static_cast<int>(photo.midY())), Color::red()));
        } else {
            EXPECT_NEAR(host.frame("finder.unavailable")->height(), 300, 0.5);
            const auto text = host.description();
            EXPECT_NE(text.find("\"No Photo\""), std::string::npos) << text;
            EXPECT_NE(text.find("storefront"), std::string::npos);
        }
    }
}

TEST(StoreFinderView, NoticeOrNothingWithoutASelectedPhotograph)
{
    ViewHost fresh(finderView(std::nullopt), {600, 600});
    testsupport::ui::pumpUntilIdle(fresh);
    auto text = fresh.description();
    EXPECT_NE(text.find("\"Your Store\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"No Stores Nearby\""), std::string::npos);
    EXPECT_NE(text.find("location.fill"), std::string::npos);

    // A selected store without a number is as none.
    ViewHost numberless(finderView(Store("S", 0, 0)), {600, 600});
    testsupport::ui::pumpUntilIdle(numberless);
    EXPECT_TRUE(numberless.frame("finder.noStores"));

    // A closest store and no selection: no row at all.
    auto provider = std::make_shared<platform::FixedLocationProvider>();
    std::shared_ptr<StoreFinderData> data;
    ViewHost host(makeView<AutomaticStoreFinderView>(std::make_shared<FinderTexts>(), std::nullopt,
                      [&] { return data = StoreFinderData::make(provider); }),
        {600, 600});
    testsupport::ui::pumpUntilIdle(host);
    ASSERT_TRUE(data);
    data->nearbyStores = vendrel::autostore::StoreSearchResponse{std::nullopt, Store("Near", 0, 0)};
    testsupport::ui::pumpUntilIdle(host);
    EXPECT_FALSE(host.frame("finder.noStores")) << host.description();
    EXPECT_FALSE(host.frame("finder.progress"));
}

TEST(StoreFinderModel, GeocodesOneAtATimeAndStopsUpdatesWhenGone)
{
    auto provider = std::make_shared<platform::FixedLocationProvider>();
    auto geocoder = std::make_shared<HeldGeocoder>();
    auto data = StoreFinderData::make(provider, geocoder);
    EXPECT_TRUE(provider->isUpdating());
    EXPECT_EQ(provider->authorizationStatus(), platform::LocationAuthorizationStatus::authorizedWhenInUse);

    data->locationManagerDidUpdateLocations({});
    EXPECT_TRUE(geocoder->requests.empty()) << "an empty update starts nothing";

    auto at = [](double latitude) { return platform::Location{{latitude, 0}, 5, {}}; };
    data->locationManagerDidUpdateLocations({at(1), at(2)});
    data->locationManagerDidUpdateLocations({at(3)});
    data->locationManagerDidUpdateLocations({at(4)});
    ASSERT_EQ(geocoder->requests.size(), 1u) << "one request in flight";
    EXPECT_EQ(geocoder->requests[0].first.coordinate.latitude, 2) << "the newest of the update";

    geocoder->requests[0].second({platform::Placemark{"FR", {}}}, std::nullopt);
    EXPECT_EQ(data->currentCountry.get(), "FR");
    ASSERT_EQ(geocoder->requests.size(), 2u) << "then only the newest waiting location";
    EXPECT_EQ(geocoder->requests[1].first.coordinate.latitude, 4);

    testing::internal::CaptureStdout();
    geocoder->requests[1].second({}, "The network is down.");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Reverse geocoding failed with error: The network is down.\n");
    EXPECT_EQ(data->currentCountry.get(), "FR");
    EXPECT_EQ(geocoder->requests.size(), 2u);

    data.reset();
    EXPECT_FALSE(provider->isUpdating()) << "updates stop with the finder data";
}

TEST(StoreFinderModel, ALocationUpdateSetsTheCountryTheSystemsGeocoderFinds)
{
    testsupport::TempFolder folder;
    platform::UserDefaults::setStorageFolder(folder.path());
    testsupport::NominatimServer server([](double latitude, double) {
        return latitude > 0 ? testsupport::NominatimServer::place("fr")
                            : testsupport::NominatimServer::Answer{500, "Internal Server Error"};
    });
    platform::UserDefaults::standard()->set(std::string(platform::Geocoder::serviceKey), server.address());

    auto provider = std::make_shared<platform::FixedLocationProvider>();
    auto data = StoreFinderData::make(provider);
    provider->setLocation(platform::Location{{48.8566, 2.3522}, 10, {}});
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return data->currentCountry.get().has_value(); }, std::chrono::seconds(20)));
    EXPECT_EQ(data->currentCountry.get(), "FR");

    // A failure is printed and leaves the country as it was; the request waiting behind it starts
    // once it has been told.
    testing::internal::CaptureStdout();
    provider->setLocation(platform::Location{{-33.9, 18.4}, 10, {}});
    provider->setLocation(platform::Location{{45.76, 4.83}, 10, {}});
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return server.requests().size() == 3; }, std::chrono::seconds(20)));
    const auto printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("Reverse geocoding failed with error: ", 0), 0u) << printed;
    EXPECT_EQ(data->currentCountry.get(), "FR");
}
