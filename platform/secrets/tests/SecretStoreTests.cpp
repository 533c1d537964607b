#include <gtest/gtest.h>

#include "testsupport/PrivateBus.h"
#include "testsupport/TempFolder.h"

#include <glib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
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

TEST(SecretServiceStore, StoresItemsInAnUnlockedKeyring)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    // gnome-keyring keeps its keyrings under XDG_DATA_HOME: a temporary one, never the user's.
    auto data = bus.folder() / "data";
    auto runtime = bus.folder() / "runtime";
    fs::create_directories(data);
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

    const char* argv[] = {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets", nullptr};
    GPid keyring = -1;
    gint in = -1;
    GError* error = nullptr;
    ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr,
        static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
        nullptr, nullptr, &keyring, &in, nullptr, nullptr, &error));
    ASSERT_EQ(::write(in, "test-only", 9), 9); // the password of the throw-away login keyring
    ::close(in);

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
