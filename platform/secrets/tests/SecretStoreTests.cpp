#include <gtest/gtest.h>

#include "testsupport/PrivateBus.h"
#include "testsupport/TempFolder.h"

#include <gio/gio.h>
#include <glib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

#include "platform/secrets/SecretStore.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

using testsupport::TempFolder;

mode_t modeOf(const fs::path& path)
{
    struct stat info { };
    ::lstat(path.c_str(), &info);
    return info.st_mode & 0777;
}

SecretData bytes(const std::string& text)
{
    return SecretData(text.begin(), text.end());
}

// The behaviour every backend shares.
void exerciseStore(SecretStore& store)
{
    const SecretQuery item{"com.vastel.ozt.VitraneApp", "com.vastel.ozt.VitraneApp.deviceSharedSecretKey", {}, {}};
    SecretData data;
    EXPECT_EQ(store.find(item, &data), SecretStatus::itemNotFound);
    EXPECT_EQ(store.update(item, bytes("x")), SecretStatus::itemNotFound);
    EXPECT_EQ(store.remove(item), SecretStatus::itemNotFound);

    EXPECT_EQ(store.add(item, bytes("first")), SecretStatus::success);
    EXPECT_EQ(store.add(item, bytes("again")), SecretStatus::duplicateItem);
    EXPECT_EQ(store.find(item, nullptr), SecretStatus::success);
    EXPECT_EQ(store.update(item, SecretData{0xff, 0x00, 0xfe}), SecretStatus::success);
    EXPECT_EQ(store.find(item, &data), SecretStatus::success);
    EXPECT_EQ(data, (SecretData{0xff, 0x00, 0xfe}));

    // Another access group is another item; no account matches any account.
    SecretQuery grouped = item;
    grouped.accessGroup = "group.com.vastel.ozt.VitraneApp";
    EXPECT_EQ(store.find(grouped, &data), SecretStatus::itemNotFound);
    EXPECT_EQ(store.add(grouped, bytes("grouped")), SecretStatus::success);
    SecretQuery other{"com.vastel.ozt.VitraneApp", "a-first-account", {}, SecretAccessibility::afterFirstUnlock};
    EXPECT_EQ(store.add(other, bytes("other")), SecretStatus::success);
    SecretQuery anyAccount{"com.vastel.ozt.VitraneApp", std::nullopt, {}, {}};
    EXPECT_EQ(store.find(anyAccount, &data), SecretStatus::success);
    EXPECT_EQ(data, bytes("other")); // the first by account name

    EXPECT_EQ(store.remove(anyAccount), SecretStatus::success); // both of the default group
    EXPECT_EQ(store.find(item, &data), SecretStatus::itemNotFound);
    EXPECT_EQ(store.find(grouped, &data), SecretStatus::success);
    EXPECT_EQ(store.remove(grouped), SecretStatus::success);
    EXPECT_EQ(store.remove(anyAccount), SecretStatus::itemNotFound);

    // Names that are not UTF-8 could not be stored and read back: refused.
    for (const SecretQuery& broken : {SecretQuery{"caf\xe9", "a", {}, {}}, SecretQuery{"s", "\xff", {}, {}},
             SecretQuery{"s", "a", "\xed\xa0\x80", {}}}) {
        EXPECT_EQ(store.add(broken, bytes("x")), SecretStatus::parameterError);
        EXPECT_EQ(store.find(broken, &data), SecretStatus::parameterError);
        EXPECT_EQ(store.update(broken, bytes("x")), SecretStatus::parameterError);
        EXPECT_EQ(store.remove(broken), SecretStatus::parameterError);
    }
}

} // namespace

TEST(FileSecretStore, StoresItemsAsPrivateFiles)
{
    TempFolder temp;
    auto folder = temp.path() / "secrets";
    auto store = SecretStore::makeFileStore(folder);
    exerciseStore(*store);

    ASSERT_EQ(store->add({"service", "account", {}, {}}, bytes("s3cr3t-value")), SecretStatus::success);
    EXPECT_EQ(modeOf(folder), 0700u);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        ++files;
        EXPECT_EQ(modeOf(entry.path()), 0600u) << entry.path();
        std::ifstream in(entry.path());
        std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text.find("s3cr3t-value"), std::string::npos); // not in clear
        EXPECT_EQ(entry.path().filename().string().find("account"), std::string::npos); // names carry no key text
    }
    EXPECT_EQ(files, 1); // no temporary files left behind
}

TEST(FileSecretStore, TemporaryFilesOfWritesCutShortAreRemovedWhenItOpens)
{
    TempFolder temp;
    auto folder = temp.path() / "secrets";
    ASSERT_EQ(SecretStore::makeFileStore(folder)->add({"s", "a", {}, {}}, bytes("v")), SecretStatus::success);
    for (const char* name : {"0123.secret.tmp-Ab12Cd", "4567.secret.tmp-zzzzzz", "notes.txt.tmp-Ab12Cd"})
        std::ofstream(folder / name) << "{";
    auto store = SecretStore::makeFileStore(folder);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".secret")
            left.insert(entry.path().filename());
    }
    EXPECT_EQ(left, (std::set<std::string>{"notes.txt.tmp-Ab12Cd"})); // not one of an item
    SecretData data;
    EXPECT_EQ(store->find({"s", "a", {}, {}}, &data), SecretStatus::success);
}

TEST(FileSecretStore, TightensAWideFolderAndRefusesALinkedOne)
{
    TempFolder temp;
    auto folder = temp.path() / "wide";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0755);
    auto store = SecretStore::makeFileStore(folder);
    EXPECT_EQ(store->add({"s", "a", {}, {}}, bytes("v")), SecretStatus::success);
    EXPECT_EQ(modeOf(folder), 0700u);

    fs::create_directory_symlink(folder, temp.path() / "link");
    auto linked = SecretStore::makeFileStore(temp.path() / "link");
    SecretData data;
    EXPECT_EQ(linked->find({"s", "a", {}, {}}, &data), SecretStatus::ioError);
    EXPECT_EQ(linked->add({"s", "b", {}, {}}, bytes("v")), SecretStatus::ioError);
}

TEST(FileSecretStore, AnUnreadableItemIsAnErrorNotAMissingItem)
{
    TempFolder temp;
    auto store = SecretStore::makeFileStore(temp.path() / "secrets");
    const SecretQuery item{"service", "account", {}, {}};
    ASSERT_EQ(store->add(item, bytes("value")), SecretStatus::success);
    for (const auto& entry : fs::directory_iterator(temp.path() / "secrets")) {
        std::ofstream(entry.path(), std::ios::trunc) << "{ not json";
    }
    SecretData data;
    EXPECT_EQ(store->find(item, &data), SecretStatus::decodeError);
    EXPECT_EQ(store->find({"service", std::nullopt, {}, {}}, &data), SecretStatus::decodeError);
    EXPECT_EQ(store->add(item, bytes("value")), SecretStatus::duplicateItem); // never overwritten by an add
}

namespace {

using testsupport::PrivateBus;

} // namespace

TEST(SecretStoreSelection, FallsBackToTheFileStoreWithoutASecretService)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    EXPECT_EQ(SecretStore::makeSecretServiceStore(), nullptr); // the bus is there, nobody serves secrets
    TempFolder temp;
    auto store = SecretStore::makeDefault(temp.path() / "secrets");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->backendName(), "file");
}

namespace {

// Starts a keyring daemon serving secrets on the test's bus, with its keyrings in `data`; `password`
// (when given) creates and unlocks the login keyring. Answers the daemon's process.
GPid startKeyring(const fs::path& data, const fs::path& runtime, const std::optional<std::string>& password)
{
    fs::create_directories(data);
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::vector<const char*> argv{"gnome-keyring-daemon", "--foreground", "--components=secrets"};
    if (password)
        argv.push_back("--unlock");
    argv.push_back(nullptr);
    GPid keyring = -1;
    gint in = -1;
    GError* error = nullptr;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv.data()), nullptr,
            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
            nullptr, nullptr, &keyring, &in, nullptr, nullptr, &error)) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return -1;
    }
    if (password && ::write(in, password->data(), password->size()) != static_cast<ssize_t>(password->size()))
        ADD_FAILURE() << "the keyring's password was not handed over";
    ::close(in);
    return keyring;
}

// Whether `name` has an owner on the bus at `address`, asked on a connection of its own (not the
// process's shared session connection).
bool hasOwner(const std::string& address, const char* name)
{
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(address.c_str(),
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!connection)
        return false;
    GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    g_object_unref(connection);
    return owned;
}

} // namespace

// A secret service that runs with no unlocked keyring (a session that unlocked none at login, as
// in a kiosk's session or a root without a desktop): the program's store falls back to its files,
// which keep every secret in a file only the user reads, in a folder only the user opens, whatever
// the process's umask, and the next start reads the secrets back equal.
TEST(SecretStoreFallback, WithALockedKeyringSecretsAreKeptInPrivateFilesAndReadBackEqual)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    const GPid keyring = startKeyring(bus.folder() / "data", bus.folder() / "runtime", std::nullopt);
    ASSERT_NE(keyring, -1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!hasOwner(bus.address(), "org.freedesktop.secrets") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    const bool served = hasOwner(bus.address(), "org.freedesktop.secrets");

    const mode_t previousUmask = ::umask(0);
    TempFolder temp;
    const auto folder = temp.path() / "home" / "secrets";
    const SecretQuery key{"com.vastel.ozt.VitraneApp", "deviceSharedSecretKey", {}, SecretAccessibility::afterFirstUnlock};
    const SecretData secret{'k', 0x00, 0xff, '3', 'y'};
    const SecretQuery token{"com.vastel.ozt.VitraneApp", "qvxAuthToken", "group.com.vastel.ozt.VitraneApp", {}};
    std::string chosen;
    {
        if (auto store = SecretStore::makeDefault(folder)) {
            chosen = store->backendName();
            EXPECT_EQ(store->add(key, secret), SecretStatus::success);
            EXPECT_EQ(store->add(token, bytes("t0ken-text")), SecretStatus::success);
        }
    }
    ::umask(previousUmask);
    ::kill(keyring, SIGTERM);
    ::waitpid(keyring, nullptr, 0);
    ASSERT_TRUE(served) << "the keyring daemon did not serve secrets on the test's bus";
    ASSERT_EQ(chosen, "file");

    EXPECT_EQ(modeOf(folder), 0700u);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        ++files;
        EXPECT_EQ(modeOf(entry.path()), 0600u) << entry.path();
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text.find("t0ken-text"), std::string::npos);
    }
    EXPECT_EQ(files, 2);

    // The next start, the keyring daemon gone: the same folder gives the same secrets.
    auto again = SecretStore::makeDefault(folder);
    ASSERT_TRUE(again);
    SecretData read;
    EXPECT_EQ(again->find(key, &read), SecretStatus::success);
    EXPECT_EQ(read, secret);
    EXPECT_EQ(again->find(token, &read), SecretStatus::success);
    EXPECT_EQ(read, bytes("t0ken-text"));
}

TEST(SecretServiceStore, StoresItemsInAnUnlockedKeyring)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    // gnome-keyring keeps its keyrings under XDG_DATA_HOME: a temporary one, never the user's; the
    // password is that of the throw-away login keyring.
    const GPid keyring = startKeyring(bus.folder() / "data", bus.folder() / "runtime", std::string("test-only"));
    ASSERT_NE(keyring, -1);

    // The daemon needs a moment to take its name and create the keyring: ask
    // again until it answers, within a deadline.
    std::shared_ptr<SecretStore> store;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!store && std::chrono::steady_clock::now() < deadline) {
        store = SecretStore::makeSecretServiceStore();
        if (!store) {
            std::this_thread::yield();
        }
    }
    if (store) {
        EXPECT_EQ(store->backendName(), "secret-service");
        exerciseStore(*store);
        EXPECT_EQ(SecretStore::makeDefault(bus.folder() / "unused")->backendName(), "secret-service");
    }
    ::kill(keyring, SIGTERM);
    ::waitpid(keyring, nullptr, 0);
    ASSERT_TRUE(store) << "gnome-keyring did not offer an unlocked default collection";
}
