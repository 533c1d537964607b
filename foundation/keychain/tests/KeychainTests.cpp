#include <gtest/gtest.h>

#include "testsupport/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/keychain/Keychain.h"
#include "platform/secrets/SecretStore.h"

using namespace foundation;
using platform::SecretAccessibility;
using platform::SecretData;
using platform::SecretQuery;
using platform::SecretStatus;
using platform::SecretStore;
namespace fs = std::filesystem;

namespace {

using testsupport::TempFolder;

// The real file store, with a record of the calls made into it.
class RecordingStore final : public SecretStore {
public:
    explicit RecordingStore(std::shared_ptr<SecretStore> inner)
        : inner_(std::move(inner))
    {
    }
    struct Call {
        std::string operation;
        SecretQuery query;
    };
    std::string backendName() const override { return inner_->backendName(); }
    SecretStatus find(const SecretQuery& q, SecretData* d) override
    {
        calls.push_back({d ? "find" : "exists", q});
        return inner_->find(q, d);
    }
    SecretStatus add(const SecretQuery& q, const SecretData& d) override
    {
        calls.push_back({"add", q});
        return inner_->add(q, d);
    }
    SecretStatus update(const SecretQuery& q, const SecretData& d) override
    {
        calls.push_back({"update", q});
        return inner_->update(q, d);
    }
    SecretStatus remove(const SecretQuery& q) override
    {
        calls.push_back({"remove", q});
        return inner_->remove(q);
    }
    std::vector<std::string> operations() const
    {
        std::vector<std::string> names;
        for (const auto& call : calls) {
            names.push_back(call.operation);
        }
        return names;
    }
    std::vector<Call> calls;

private:
    std::shared_ptr<SecretStore> inner_;
};

const std::string kService = "com.vastel.ozt.VitraneApp";
const std::string kAccount = "com.vastel.ozt.VitraneApp.deviceSharedSecretKey";

} // namespace

TEST(Keychain, SavingTwiceAddsThenUpdatesWithTheSameQuery)
{
    TempFolder temp;
    auto store = std::make_shared<RecordingStore>(SecretStore::makeFileStore(temp.path() / "secrets"));
    Keychain keychain(kService, std::nullopt, store);
    ASSERT_TRUE(
        keychain.savePassword("first", kAccount, TolvarKeychainAccessOptions::accessibleAfterFirstUnlock).isSuccess());
    ASSERT_TRUE(
        keychain.savePassword("second", kAccount, TolvarKeychainAccessOptions::accessibleAfterFirstUnlock).isSuccess());
    EXPECT_EQ(store->operations(), (std::vector<std::string>{"exists", "add", "exists", "update"}));
    for (const auto& call : store->calls) {
        EXPECT_EQ(call.query.accessibility, SecretAccessibility::afterFirstUnlock); // existence check = write query
        EXPECT_EQ(call.query.account, kAccount);
        EXPECT_EQ(call.query.accessGroup, std::nullopt);
    }
    store->calls.clear();
    auto read = keychain.readPassword(kAccount);
    ASSERT_TRUE(read.isSuccess());
    EXPECT_EQ(read.value(), "second");
    // Reads query with the default accessibility, whatever the item was saved with.
    EXPECT_EQ(store->calls.at(0).query.accessibility, SecretAccessibility::whenUnlocked);
}

TEST(Keychain, MissingItemsAndDeletes)
{
    TempFolder temp;
    auto store = std::make_shared<RecordingStore>(SecretStore::makeFileStore(temp.path() / "secrets"));
    Keychain keychain(kService, "group.com.vastel.ozt.VitraneApp", store);

    auto read = keychain.readPassword(kAccount);
    ASSERT_TRUE(read.isFailure());
    EXPECT_EQ(read.error().code(), KeychainError::Code::genericError);
    EXPECT_EQ(read.error().status(), -25300);
    EXPECT_EQ(read.error().description(), "The specified item could not be found in the keychain. Error code: -25300");
    EXPECT_TRUE(read.error().isItemNotFound());
    auto present = keychain.readPasswordIfPresent(kAccount);
    ASSERT_TRUE(present.isSuccess());
    EXPECT_EQ(present.value(), std::nullopt);

    EXPECT_TRUE(keychain.deletePassword(kAccount).isSuccess());
    EXPECT_TRUE(keychain.deleteAllPasswords().isSuccess());
    ASSERT_TRUE(keychain.savePassword("a", "one").isSuccess());
    ASSERT_TRUE(keychain.savePassword("b", "two").isSuccess());
    EXPECT_TRUE(keychain.deleteAllPasswords().isSuccess());
    EXPECT_TRUE(keychain.readPassword("one").isFailure());
    EXPECT_TRUE(keychain.readPassword("two").isFailure());
    for (const auto& call : store->calls) {
        EXPECT_EQ(call.query.accessGroup, "group.com.vastel.ozt.VitraneApp"); // every query carries the group
        EXPECT_EQ(call.query.service, kService);
    }
    EXPECT_EQ(store->calls.back().operation, "find");
    const auto& deleteAll = store->calls[store->calls.size() - 3];
    EXPECT_EQ(deleteAll.operation, "remove");
    EXPECT_EQ(deleteAll.query.account, std::nullopt); // no account named
}

TEST(Keychain, DataThatIsNotTextAndTextThatIsNotUtf8)
{
    TempFolder temp;
    auto store = SecretStore::makeFileStore(temp.path() / "secrets");
    ASSERT_EQ(store->add({kService, kAccount, {}, {}}, SecretData{0xc3, 0x28, 0xff}), SecretStatus::success);
    Keychain keychain(kService, std::nullopt, store);
    auto read = keychain.readPassword(kAccount);
    ASSERT_TRUE(read.isFailure());
    EXPECT_EQ(read.error(), KeychainError::unexpectedPasswordData());
    EXPECT_TRUE(keychain.readPasswordIfPresent(kAccount).isFailure()); // present but unusable is not "absent"

    auto saved = keychain.savePassword(std::string("bad \xed\xa0\x80 surrogate"), "other");
    ASSERT_TRUE(saved.isFailure());
    EXPECT_EQ(saved.error().description(), "Invalid password. Expecting a valid UTF-8 String.");
    ASSERT_TRUE(keychain.savePassword("h\xc3\xa9llo \xf0\x9f\x94\x91", "text").isSuccess());
    EXPECT_EQ(keychain.readPassword("text").value(), "h\xc3\xa9llo \xf0\x9f\x94\x91");
}

TEST(Keychain, AnUnreadableStoreIsAnErrorWithoutTheSecretInIt)
{
    TempFolder temp;
    auto folder = temp.path() / "secrets";
    Keychain keychain(kService, std::nullopt, SecretStore::makeFileStore(folder));
    ASSERT_TRUE(keychain.savePassword("top-secret-value", kAccount).isSuccess());
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ofstream(entry.path(), std::ios::app) << "garbage";
    }
    auto present = keychain.readPasswordIfPresent(kAccount);
    ASSERT_TRUE(present.isFailure()); // never taken for "no secret"
    EXPECT_FALSE(present.error().isItemNotFound());
    EXPECT_EQ(present.error().description().find("top-secret"), std::string::npos);
    EXPECT_EQ(present.error().status(), -26275);
}

TEST(KeychainError, Descriptions)
{
    EXPECT_EQ(KeychainError::noPassword().description(), "No password found in the Keychain.");
    EXPECT_EQ(KeychainError::unexpectedPasswordData().description(),
        "Unable to parse password data from the Keychain. Expected String but was something else.");
    EXPECT_EQ(KeychainError::genericError("custom").description(), "custom");
    EXPECT_EQ(Keychain::statusMessage(-1), "Unhandled Error Error code: -1");
}
