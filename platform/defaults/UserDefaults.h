#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/defaults/DefaultsValue.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/reactive/Publisher.h"
#include "platform/reactive/Subject.h"

namespace platform {

// A store of typed values by key, in suites: the standard suite of the program
// and named suites shared by the programs of an application group (such as
// "group.com.vastel.ozt.VitraneApp"). Each suite is one JSON file in the
// defaults folder, replaced atomically a moment after each change. Values
// registered with registerDefaults() answer for keys that hold nothing and are
// never written. Safe to use from several threads. A change that cannot be
// written (a full disk) stays pending and is written by the next change,
// synchronize(), the destructor or a retry timer with back-off (on the clock
// in force), whichever comes first.
//
// A file that cannot be read or parsed is moved aside (renamed with a
// ".corrupt-<time>" suffix) before anything is written, reported once, and the
// suite starts empty, serving the registered defaults.
class UserDefaults {
public:
    using Dictionary = DefaultsValue::Dictionary;

    // The folder of the suites: $XDG_CONFIG_HOME/vitrane/defaults (or
    // ~/.config/vitrane/defaults) unless set; tests set their own.
    static std::filesystem::path storageFolder();
    static void setStorageFolder(std::filesystem::path folder);

    // The shared instances of the storage folder. The standard suite's file
    // is named by the application's bundle identifier. A suite name that is
    // not a plain file name gives null.
    static std::shared_ptr<UserDefaults> standard();
    static std::shared_ptr<UserDefaults> suite(const std::string& name);

    // Reported once per unreadable file (the text names the file, never values).
    using ProblemHandler = std::function<void(const std::string& message)>;
    static void setProblemHandler(ProblemHandler handler);

    // A store of its own for one suite file; throws std::invalid_argument for
    // a suite name that is not a plain file name.
    UserDefaults(std::string suiteName, std::filesystem::path folder);
    // Writes what is pending before it goes.
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::string& suiteName() const { return suiteName_; }
    std::filesystem::path filePath() const;

    // The stored value, else the registered one.
    std::optional<DefaultsValue> objectForKey(const std::string& key) const;
    // Texts; numbers are given as their decimal text.
    std::optional<std::string> stringForKey(const std::string& key) const;
    // False when absent; numbers count when not zero; texts "true"/"yes"
    // (any case) and numbers in text count too.
    bool boolForKey(const std::string& key) const;
    // 0 when absent or not a number (texts that start with a number count).
    std::int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    std::optional<DefaultsValue::Data> dataForKey(const std::string& key) const;
    std::optional<DefaultsValue::Date> dateForKey(const std::string& key) const;
    std::optional<DefaultsValue::Array> arrayForKey(const std::string& key) const;
    // Only when every element is a text.
    std::optional<std::vector<std::string>> stringArrayForKey(const std::string& key) const;
    std::optional<Dictionary> dictionaryForKey(const std::string& key) const;

    void set(const std::string& key, DefaultsValue value);
    void removeObject(const std::string& key);
    void registerDefaults(const Dictionary& defaults);

    // The argument domain: values given on the command line, read before the stored and the
    // registered ones and never written (a set() of the same key is stored but stays hidden while
    // the argument is there). Replaces the previous domain.
    void setArgumentDomain(Dictionary arguments);
    // The "-key value" pairs of a command line as texts (the first argument, the program, is
    // skipped; "--options" and a key without a value are not pairs).
    static Dictionary argumentDomain(const std::vector<std::string>& arguments);

    // Arguments over stored values over registered ones.
    Dictionary dictionaryRepresentation() const;

    // Writes what is pending and waits until it is on disk; false while a
    // change is not (it stays pending and is tried again).
    bool synchronize();

    // A write that failed is tried again after these seconds, doubling up to
    // the last one, until it works.
    static constexpr double firstRetryDelay = 1;
    static constexpr double lastRetryDelay = 30;

    // The value of one key: the current one first, then after every change
    // (synchronously on the changing thread, after the store).
    AnyPublisher<std::optional<DefaultsValue>, Never> publisher(const std::string& key) const;
    // The key of every change.
    AnyPublisher<std::string, Never> changes() const { return changes_.eraseToAnyPublisher(); }

    // Why the suite file could not be loaded, when it could not.
    std::optional<std::string> loadProblem() const;

private:
    void load();
    void scheduleWrite();
    void write();
    // On the writer queue: writes when a change is not on disk yet.
    void writePending();

    // The values, shared with the publishers made from this store so that a
    // subscription outliving the store stays harmless.
    struct Storage {
        mutable std::mutex mutex;
        Dictionary values;
        Dictionary registered;
        Dictionary arguments;
        std::optional<DefaultsValue> lookup(const std::string& key) const;
    };

    std::string suiteName_;
    std::filesystem::path folder_;
    std::shared_ptr<Storage> storage_ = std::make_shared<Storage>();
    std::optional<std::string> loadProblem_;
    bool writeScheduled_ = false;
    // Changes made and changes on disk; equal when nothing is pending.
    std::uint64_t changeCount_ = 0;
    std::uint64_t savedCount_ = 0;
    // On the writer queue only.
    bool retryScheduled_ = false;
    double retryDelay_ = firstRetryDelay;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool mayWrite_ = true; // false when an unreadable file could not be moved aside
    PassthroughSubject<std::string> changes_;
    DispatchQueue writer_;
};

} // namespace platform
