#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <boost/json/object.hpp>

#include "foundation/core/Result.h"
#include "foundation/future/Future.h"
#include "platform/dispatch/DispatchQueue.h"

// Diagnostic collection: parts of the program register as collectors and receive a request per
// collection run; a run gathers named JSON values into "app data.json" and copies of chosen files
// into one folder.
namespace foundation::diagnostics {

// What an operation of a collection request completes with.
struct OperationDone {
    bool operator==(const OperationDone&) const = default;
};

// What a collector may do with one collection request. The operations run one at a time, in the
// order they arrive, and each future completes once its operation has run.
class AppDiagnoseCollection {
public:
    virtual ~AppDiagnoseCollection() = default;
    // A file to copy into the result folder under its own name.
    virtual Future<OperationDone> addFile(std::filesystem::path file) = 0;
    // A value of "app data.json"; a later value of the key replaces an earlier one.
    virtual Future<OperationDone> setValue(boost::json::value value, std::string key) = 0;
    // This collector is done.
    virtual Future<OperationDone> finish() = 0;
};

// Why a run failed: the step, the file it concerned and the system's reason.
struct CollectionError {
    enum class Step { serialisation, write, copy };
    Step step = Step::write;
    std::filesystem::path path;
    std::error_code code;

    std::string description() const;
};

using CollectionResult = Result<OperationDone, CollectionError>;

// Writes a run's result into the folder: "app data.json" (replacing one that is there), then a
// copy of each file under its last path component, in order. The first failure ends the writing
// (a copy fails when its target exists); what was written stays.
CollectionResult writeCollectionResult(const std::filesystem::path& saveLocation,
    const boost::json::object& contextData, const std::vector<std::filesystem::path>& includedFiles);

// One collection run, handed to every collector. When the last expected finish() arrives, the
// completion gets the values and files gathered.
class CollectionContext final : public AppDiagnoseCollection {
public:
    using Completion = std::function<void(const boost::json::object&, const std::vector<std::filesystem::path>&)>;

    CollectionContext(std::filesystem::path saveLocation, std::int64_t collectionCount, Completion completion);

    Future<OperationDone> addFile(std::filesystem::path file) override;
    Future<OperationDone> setValue(boost::json::value value, std::string key) override;
    // Lowers the count; the finish() that lowers it from 1 to 0 calls the completion. Later ones
    // only lower it further.
    Future<OperationDone> finish() override;

    const std::filesystem::path& saveLocation() const { return saveLocation_; }

private:
    struct State;
    Future<OperationDone> run(std::function<void(State&)> operation);

    std::filesystem::path saveLocation_;
    platform::DispatchQueue queue_;
    std::shared_ptr<State> state_;
};

// The requests of one collector, buffered without bound: next() gives the oldest request not yet
// taken, or the next one to come.
class CollectionRequestStream {
public:
    Future<std::shared_ptr<AppDiagnoseCollection>> next();
    // Hands a request to the collector (the registry does).
    void yield(std::shared_ptr<AppDiagnoseCollection> request);

private:
    std::mutex lock_;
    std::deque<std::shared_ptr<AppDiagnoseCollection>> buffered_;
    std::deque<Future<std::shared_ptr<AppDiagnoseCollection>>> waiting_;
};

// The registry of collectors and the start of collection runs. Its operations run one at a time.
class AppDiagnose {
public:
    // Made on first use and kept for the process.
    static AppDiagnose& shared();
    // A registry of its own (tests).
    AppDiagnose();

    // Registers a collector: its stream of requests, kept for the registry's lifetime.
    std::shared_ptr<CollectionRequestStream> collectionRequests();

    // Sends a request to every registered collector, in registration order, and completes when
    // all have finished and the folder is written, or with the first error. Without collectors
    // the folder is written at once, with an empty "app data.json".
    Future<CollectionResult> collect(std::filesystem::path saveLocation);

private:
    platform::DispatchQueue queue_;
    std::vector<std::shared_ptr<CollectionRequestStream>> collectionRequestContinuations_;
};

} // namespace foundation::diagnostics
