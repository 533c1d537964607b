// Server trust over real TLS: OpenSSL's verification of the chain, and pinning by certificate,
// public key and subject attribute.
#include <gtest/gtest.h>

#include <fstream>

#include "NetworkTestSupport.h"
#include "foundation/network/ServerTrust.h"
#include "testsupport/TempFolder.h"
#include "testsupport/certificates/CertificateMaker.h"

using namespace networktests;

namespace {

// Three TLS servers: a sound chain, an expired leaf, and a leaf for another host.
struct TrustFixture {
    testsupport::CertificateChain good = testsupport::makeChain();
    testsupport::CertificateChain expired = [] {
        testsupport::ChainRequest request;
        request.leafNotBefore = std::time(nullptr) - 3 * 86400;
        request.leafNotAfter = std::time(nullptr) - 86400;
        return testsupport::makeChain(request);
    }();
    testsupport::CertificateChain otherHost = [] {
        testsupport::ChainRequest request;
        request.leafNames = {"DNS:other.example"};
        return testsupport::makeChain(request);
    }();
    LoopbackServer goodServer{good};
    LoopbackServer expiredServer{expired};
    LoopbackServer otherHostServer{otherHost};

    TrustFixture()
    {
        for (auto* server : {&goodServer, &expiredServer, &otherHostServer}) {
            server->server().Get("/", [](const httplib::Request&, httplib::Response& response) {
                response.set_content("trusted", "text/plain");
            });
            server->start();
        }
    }

    // Each chain has its own root; the client trusts all three.
    SessionConfiguration configuration() const
    {
        SessionConfiguration configuration;
        configuration.trustedRootCertificatesPEM = good.root.pem + expired.root.pem + otherHost.root.pem;
        return configuration;
    }
};

void write(const std::filesystem::path& path, const foundation::Data& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool failedOnTrust(const RequestResult& result)
{
    if (result.isSuccess() || result.error().kind() != TolvarNetworkError::Kind::unknown)
        return false;
    const auto* error = result.error().underlyingError()->as<SessionError>();
    return error && error->code() == SessionError::Code::serverTrustFailed;
}

} // namespace

TEST(ServerTrust, WithoutPinsTheChainAndTheHostAreChecked)
{
    TrustFixture fixture;
    auto manager = makeManager(nullptr, fixture.configuration());
    const auto fetch = [&](const LoopbackServer& server) {
        Answer answer;
        manager->request(describe(server.url("/")), answer.queue(), nullptr, answer.completion());
        return answer.wait();
    };
    const auto trusted = fetch(fixture.goodServer);
    ASSERT_TRUE(trusted.isSuccess()) << trusted.error().description();
    EXPECT_EQ(text(trusted.value().data()), "trusted");
    EXPECT_TRUE(trusted.value().metrics()->tlsSecurityHandshakeTimeInterval);
    EXPECT_TRUE(failedOnTrust(fetch(fixture.expiredServer)));
    EXPECT_TRUE(failedOnTrust(fetch(fixture.otherHostServer)));

    // The system's roots know nothing of the test's private root.
    auto untrusting = makeManager();
    Answer answer;
    untrusting->request(describe(fixture.goodServer.url("/")), answer.queue(), nullptr, answer.completion());
    EXPECT_TRUE(failedOnTrust(answer.wait()));
}

TEST(ServerTrust, PinningAcceptsOnlyAMatchingChain)
{
    TrustFixture fixture;
    const auto& good = fixture.good;
    // A certificate for the leaf's key under another name, and one with the leaf's common name
    // under another key.
    testsupport::CertificateRequest sameKey;
    sameKey.subject = {{"CN", "Somebody Else"}};
    sameKey.privateKeyPEM = good.leaf.privateKeyPEM;
    testsupport::CertificateRequest sameName;
    sameName.subject = {{"O", "Vastel Test"}, {"CN", "Loopback Server"}};
    testsupport::CertificateRequest otherOrganization;
    otherOrganization.subject = {{"O", "Another Maker"}, {"CN", "Elsewhere"}};
    const auto stranger = testsupport::makeChain();

    struct Case {
        const char* name;
        PinningType type;
        std::vector<std::pair<std::string, foundation::Data>> files;
        const LoopbackServer* server;
        bool trusted;
        bool systemRootsOnly = false;
    };
    const Case cases[] = {
        {"the intermediate pinned", PinningType::certificate(), {{"intermediate.der", good.intermediate.der}},
            &fixture.goodServer, true},
        {"the intermediate pinned is the only anchor needed", PinningType::certificate(),
            {{"intermediate.der", good.intermediate.der}}, &fixture.goodServer, true, true},
        {"the leaf pinned", PinningType::certificate(), {{"leaf.CER", good.leaf.der}}, &fixture.goodServer, true},
        {"a stranger pinned", PinningType::certificate(), {{"root.cer", stranger.root.der}}, &fixture.goodServer,
            false},
        {"a pem file is never read", PinningType::certificate(), {{"intermediate.pem", good.intermediate.der}},
            &fixture.goodServer, false},
        {"the same key in another certificate", PinningType::publicKey(),
            {{"key.DER", testsupport::makeCertificate(sameKey).der}}, &fixture.goodServer, true},
        {"another key", PinningType::publicKey(), {{"key.der", stranger.leaf.der}}, &fixture.goodServer, false},
        {"the same common name", PinningType::certificateTag(foundation::SubjectOID::commonName),
            {{"name.cer", testsupport::makeCertificate(sameName).der}}, &fixture.goodServer, true},
        {"the organisation of the chain", PinningType::certificateTag(foundation::SubjectOID::organizationName),
            {{"name.cer", testsupport::makeCertificate(sameName).der}}, &fixture.goodServer, true},
        {"another organisation", PinningType::certificateTag(foundation::SubjectOID::organizationName),
            {{"name.cer", testsupport::makeCertificate(otherOrganization).der}}, &fixture.goodServer, false},
        {"nothing readable to pin", PinningType::certificateTag(foundation::SubjectOID::commonName), {},
            &fixture.goodServer, false},
        {"a pinned key does not excuse an expired leaf", PinningType::publicKey(),
            {{"leaf.der", fixture.expired.leaf.der}}, &fixture.expiredServer, false},
        {"a pinned key does not excuse another host", PinningType::publicKey(),
            {{"leaf.der", fixture.otherHost.leaf.der}}, &fixture.otherHostServer, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder bundle;
        for (const auto& [name, bytes] : c.files)
            write(bundle.path() / name, bytes);
        auto logger = std::make_shared<RecordingLogger>();
        auto manager = makeManager(logger, c.systemRootsOnly ? SessionConfiguration{} : fixture.configuration());
        manager->setPinningPolicy(PinningPolicy{std::make_shared<DirectoryBundle>(bundle.path()), c.type});
        manager->setOptIntoCertificatePinning(true);
        Answer answer;
        manager->request(describe(c.server->url("/")), answer.queue(), nullptr, answer.completion());
        const auto result = answer.wait();
        const auto failures
            = logger->startingWith("Failed trust evaluation for the specified certificates and policies. Error ");
        if (c.trusted) {
            ASSERT_TRUE(result.isSuccess()) << result.error().description();
            EXPECT_EQ(text(result.value().data()), "trusted");
            EXPECT_TRUE(failures.empty());
        } else {
            EXPECT_TRUE(failedOnTrust(result));
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0].level, LogLevel::error);
        }
    }
}

TEST(ServerTrust, PinningPolicyParts)
{
    const auto chain = testsupport::makeChain();
    testsupport::TempFolder folder;
    std::filesystem::create_directory(folder.path() / "sub");
    for (const char* name : {"a.cer", "b.CER", "c.der", "d.DER", "e.pem", "f.crt", "sub/g.cer", "h.Cer"})
        write(folder.path() / name, chain.root.der);
    const PinningPolicy policy{std::make_shared<DirectoryBundle>(folder.path()), PinningType::certificate()};
    EXPECT_EQ(policy.pinnedCertificates().size(), 4u) << "only the four extensions, only at the top";

    EXPECT_EQ(PinningType::certificate(), PinningType::certificate());
    EXPECT_NE(PinningType::certificate(), PinningType::publicKey());
    EXPECT_NE(PinningType::certificateTag(foundation::SubjectOID::commonName),
        PinningType::certificateTag(foundation::SubjectOID::countryName));

    // A chain judged without a handshake: for its host only, and only up to a trusted root.
    auto trust = ServerTrust::make({chain.leaf.der, chain.intermediate.der}, chain.root.pem);
    ASSERT_TRUE(trust);
    const PinningPolicy byKey{policy.bundle, PinningType::publicKey()};
    EXPECT_TRUE(byKey.evaluate(*trust, "127.0.0.1").isSuccess());
    EXPECT_EQ(trust->certificateChain().size(), 3u) << "leaf, intermediate and the root it leads to";
    const auto otherHost = byKey.evaluate(*trust, "10.0.0.1");
    ASSERT_TRUE(otherHost.isFailure());
    EXPECT_TRUE(otherHost.error().is<ServerTrustFailure>());
    const PinningPolicy nothingPinned{
        std::make_shared<DirectoryBundle>(folder.path() / "none"), PinningType::publicKey()};
    const auto unpinned = nothingPinned.evaluate(*trust, "127.0.0.1");
    ASSERT_TRUE(unpinned.isFailure());
    EXPECT_EQ(*unpinned.error().as<TolvarNetworkError>(), TolvarNetworkError::pinningFailed());
    const auto noHost = byKey.evaluate(*trust, "");
    ASSERT_TRUE(noHost.isFailure());
    EXPECT_EQ(noHost.error().as<TolvarNetworkError>()->kind(), TolvarNetworkError::Kind::policyValidationFailed);
    EXPECT_FALSE(ServerTrust::make({foundation::dataOf("not a certificate")}));
}
