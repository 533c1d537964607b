#include <gtest/gtest.h>

#include "platform/identity/AppIdentity.h"
#include "platform/secrets/SecretStore.h"
#include "tamselkit/TMKKeychain.h"
#include "tamselkit/TMKLogger.h"
#include "testsupport/TempFolder.h"

using namespace tamselkit;
using platform::SecretQuery;
using platform::SecretStatus;

namespace {

// Records the messages reported to the log sink.
class MessageSink : public TMKLogger {
public:
    unsigned capabilities() const override { return logsMessages; }
    void logWithSeverity(std::int64_t severity, const std::string& message, const std::string& function,
        const std::string& file, std::int64_t) override
    {
        messages.push_back(std::to_string(severity) + " " + function + " " + file + " | " + message);
    }
    std::vector<std::string> messages;
};

// A file store in a folder of the test's own, under a bundle identifier of its own.
class KeychainTest : public ::testing::Test {
protected:
    KeychainTest()
        : identity_(platform::AppIdentity{"com.example.kiosk", "Kiosk", "1.0", "1"})
        , store(platform::SecretStore::makeFileStore(folder_.path() / "secrets"))
        , sink(std::make_shared<MessageSink>())
    {
        platform::SecretStore::setShared(store);
        Tamsel::setLogger(sink);
    }
    ~KeychainTest() override { platform::SecretStore::setShared(nullptr); }

    // The item's data as text, or nothing.
    std::optional<std::string> stored(const std::string& service, const std::string& account)
    {
        platform::SecretData data;
        if (store->find(SecretQuery{service, account, std::nullopt, std::nullopt}, &data) != SecretStatus::success) {
            return std::nullopt;
        }
        return std::string(data.begin(), data.end());
    }

private:
    testsupport::TempFolder folder_;
    platform::ScopedAppIdentity identity_;

protected:
    std::shared_ptr<platform::SecretStore> store;
    std::shared_ptr<MessageSink> sink;
};

const platform::SecretData kNotText = {0xff, 0xfe, 0x00};

} // namespace

TEST(KeychainError, TextsCodesAndRenderings)
{
    using Kind = KeychainError::Kind;
    struct Row {
        KeychainError error;
        std::int64_t code;
        const char* description;
        const char* rendering;
    };
    for (const Row& row : {
             Row{KeychainError(Kind::genericError, -25300), 0, "Unhandled error. Error code: -25300.",
                 "genericError(status: -25300)"},
             Row{KeychainError(Kind::noPassword), 1, "No password found in the Keychain.", "noPassword"},
             Row{KeychainError(Kind::unexpectedPasswordData), 2,
                 "Unable to parse password data from the Keychain. Expected String but was something else.",
                 "unexpectedPasswordData"},
             Row{KeychainError(Kind::invalidPassword), 3, "Invalid password. Expecting a valid UTF-8 String.",
                 "invalidPassword"},
         }) {
        const Error error = row.error.toError();
        EXPECT_EQ(error.domain, "TamselKit.KeychainError");
        EXPECT_EQ(error.code, row.code);
        EXPECT_EQ(error.localizedDescription, row.description);
        EXPECT_EQ(error.rendering, row.rendering);
    }
}

TEST_F(KeychainTest, ReadSaveAndRemove)
{
    Error error;
    EXPECT_EQ(TMKKeychain::readPassword("svc", "acct", &error), std::nullopt);
    EXPECT_EQ(error.code, 1);
    EXPECT_EQ(error.localizedDescription, "No password found in the Keychain.");
    EXPECT_EQ(TMKKeychain::readPassword("svc", "acct"), std::nullopt); // no error slot: the error is dropped

    // Two saves leave one item with the second value.
    EXPECT_TRUE(TMKKeychain::savePassword("svc", "acct", "first"));
    EXPECT_TRUE(TMKKeychain::savePassword("svc", "acct", "sécond"));
    EXPECT_EQ(TMKKeychain::readPassword("svc", "acct"), "sécond");
    EXPECT_EQ(store->remove(SecretQuery{"svc", "acct", std::nullopt, std::nullopt}), SecretStatus::success);
    EXPECT_EQ(stored("svc", "acct"), std::nullopt);

    // Removing a missing item succeeds, twice too.
    EXPECT_TRUE(TMKKeychain::removePassword("svc", "acct", &error));
    EXPECT_TRUE(TMKKeychain::removePassword("svc", "acct", &error));

    // A password that is not text is refused, and so is a service the store cannot keep.
    EXPECT_FALSE(TMKKeychain::savePassword("svc", "acct", "\xff", &error));
    EXPECT_EQ(error.rendering, "invalidPassword");
    EXPECT_FALSE(TMKKeychain::savePassword("\xff", "acct", "x", &error));
    EXPECT_EQ(error.rendering, "genericError(status: -50)");
    EXPECT_EQ(stored("svc", "acct"), std::nullopt);
}

TEST_F(KeychainTest, DataThatIsNotTextIsNeverOverwritten)
{
    ASSERT_EQ(store->add(SecretQuery{"svc", "acct", std::nullopt, std::nullopt}, kNotText), SecretStatus::success);
    Error error;
    EXPECT_EQ(TMKKeychain::readPassword("svc", "acct", &error), std::nullopt);
    EXPECT_EQ(error.code, 2);
    error = {};
    EXPECT_FALSE(TMKKeychain::savePassword("svc", "acct", "new", &error));
    EXPECT_EQ(error.rendering, "unexpectedPasswordData");
    platform::SecretData data;
    ASSERT_EQ(store->find(SecretQuery{"svc", "acct", std::nullopt, std::nullopt}, &data), SecretStatus::success);
    EXPECT_EQ(data, kNotText);
}

TEST_F(KeychainTest, SafeOperationsUseTheBundleIdentifierAndReportFailures)
{
    TMKKeychain::safeSavePassword(std::string("hunter2"), "token");
    EXPECT_EQ(stored("com.example.kiosk", "com.example.kiosk.token"), "hunter2");
    EXPECT_EQ(TMKKeychain::safeReadPassword("token"), "hunter2");

    // Saving nothing removes the item.
    TMKKeychain::safeSavePassword(std::nullopt, "token");
    EXPECT_EQ(stored("com.example.kiosk", "com.example.kiosk.token"), std::nullopt);
    EXPECT_TRUE(sink->messages.empty());

    EXPECT_EQ(TMKKeychain::safeReadPassword("token"), std::nullopt);
    ASSERT_EQ(sink->messages.size(), 1u);
    EXPECT_EQ(sink->messages[0],
        "5 safeReadPassword(_:) TMKKeychain.cpp | Failed to get keychain value of 'token': noPassword");

    // A failed save reports the key and the error, never the password.
    ASSERT_EQ(
        store->add(SecretQuery{"com.example.kiosk", "com.example.kiosk.pin", std::nullopt, std::nullopt}, kNotText),
        SecretStatus::success);
    TMKKeychain::safeSavePassword(std::string("hunter2"), "pin");
    ASSERT_EQ(sink->messages.size(), 2u);
    EXPECT_EQ(sink->messages[1],
        "5 safeSavePassword(_:forKey:) TMKKeychain.cpp | Failed to set keychain value of 'pin': "
        "unexpectedPasswordData");
}

TEST_F(KeychainTest, WithoutBundleIdentifierNothingIsStored)
{
    platform::ScopedAppIdentity none(platform::AppIdentity{"", "Kiosk", "1.0", "1"});
    TMKKeychain::safeSavePassword(std::string("secret"), "token");
    EXPECT_EQ(stored("", ".token"), std::nullopt);
    EXPECT_EQ(TMKKeychain::safeReadPassword("token"), std::nullopt);
    ASSERT_EQ(sink->messages.size(), 2u);
    EXPECT_EQ(sink->messages[0],
        "5 safeSavePassword(_:forKey:) TMKKeychain.cpp | Failed to set keychain value of 'token': no bundle "
        "identifier");
}
