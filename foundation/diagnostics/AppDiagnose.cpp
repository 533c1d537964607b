#include "foundation/diagnostics/AppDiagnose.h"

#include "foundation/json/JSONWriter.h"
#include "platform/support/AtomicFile.h"

namespace foundation::diagnostics {

namespace fs = std::filesystem;

std::string CollectionError::description() const
{
    switch (step) {
    case Step::serialisation:
        return "The diagnostic values cannot be written as JSON";
    case Step::write:
        return "Could not write " + path.string() + ": " + code.message();
    case Step::copy:
        return "Could not copy " + path.string() + ": " + code.message();
    }
    return {};
}

CollectionResult writeCollectionResult(
    const fs::path& saveLocation, const boost::json::object& contextData, const std::vector<fs::path>& includedFiles)
{
    const auto text = JSONWriter::write(boost::json::value(contextData));
    if (!text)
        return CollectionResult::failure({CollectionError::Step::serialisation, {}, {}});
    const auto dataFile = saveLocation / "app data.json";
    if (const auto error = platform::writeFileAtomically(dataFile, *text))
        return CollectionResult::failure({CollectionError::Step::write, dataFile, error});
    for (const auto& file : includedFiles) {
        std::error_code error;
        // Fails when the target exists: a second file of the same name is not written over the first.
        fs::copy_file(file, saveLocation / file.filename(), fs::copy_options::none, error);
        if (error)
            return CollectionResult::failure({CollectionError::Step::copy, file, error});
    }
    return CollectionResult::success({});
}

struct CollectionContext::State {
    boost::json::object contextData;
    std::vector<fs::path> includedFiles;
    std::int64_t collectionCount = 0;
    Completion completion;
};

CollectionContext::CollectionContext(fs::path saveLocation, std::int64_t collectionCount, Completion completion)
    : saveLocation_(std::move(saveLocation))
    , queue_(platform::DispatchQueue::serial("com.vastel.appdiagnose.context"))
    , state_(std::make_shared<State>())
{
    state_->collectionCount = collectionCount;
    state_->completion = std::move(completion);
}

Future<OperationDone> CollectionContext::run(std::function<void(State&)> operation)
{
    Future<OperationDone> done;
    queue_.async([state = state_, operation = std::move(operation), done] {
        operation(*state);
        done.complete({});
    });
    return done;
}

Future<OperationDone> CollectionContext::addFile(fs::path file)
{
    return run([file = std::move(file)](State& state) { state.includedFiles.push_back(file); });
}

Future<OperationDone> CollectionContext::setValue(boost::json::value value, std::string key)
{
    return run([value = std::move(value), key = std::move(key)](
                   State& state) { state.contextData.insert_or_assign(key, value); });
}

Future<OperationDone> CollectionContext::finish()
{
    return run([](State& state) {
        if (state.collectionCount-- == 1 && state.completion)
            state.completion(state.contextData, state.includedFiles);
    });
}

Future<std::shared_ptr<AppDiagnoseCollection>> CollectionRequestStream::next()
{
    std::lock_guard guard(lock_);
    if (!buffered_.empty()) {
        auto request = std::move(buffered_.front());
        buffered_.pop_front();
        return Future<std::shared_ptr<AppDiagnoseCollection>>::withValue(std::move(request));
    }
    Future<std::shared_ptr<AppDiagnoseCollection>> waiting;
    waiting_.push_back(waiting);
    return waiting;
}

void CollectionRequestStream::yield(std::shared_ptr<AppDiagnoseCollection> request)
{
    std::optional<Future<std::shared_ptr<AppDiagnoseCollection>>> taker;
    {
        std::lock_guard guard(lock_);
        if (waiting_.empty()) {
            buffered_.push_back(std::move(request));
            return;
        }
        taker = std::move(waiting_.front());
        waiting_.pop_front();
    }
    taker->complete(std::move(request)); // outside the lock: the collector may ask for the next one
}

AppDiagnose& AppDiagnose::shared()
{
    static AppDiagnose registry;
    return registry;
}

AppDiagnose::AppDiagnose()
    : queue_(platform::DispatchQueue::serial("com.vastel.appdiagnose"))
{
}

std::shared_ptr<CollectionRequestStream> AppDiagnose::collectionRequests()
{
    auto stream = std::make_shared<CollectionRequestStream>();
    queue_.sync([&] { collectionRequestContinuations_.push_back(stream); });
    return stream;
}

Future<CollectionResult> AppDiagnose::collect(fs::path saveLocation)
{
    Future<CollectionResult> result;
    queue_.async([this, saveLocation = std::move(saveLocation), result] {
        const auto count = static_cast<std::int64_t>(collectionRequestContinuations_.size());
        if (count == 0) {
            // Nobody would ever finish the run: it is complete as it is.
            result.complete(writeCollectionResult(saveLocation, {}, {}));
            return;
        }
        auto context = std::make_shared<CollectionContext>(saveLocation, count,
            [saveLocation, result](const boost::json::object& data, const std::vector<fs::path>& files) {
                result.complete(writeCollectionResult(saveLocation, data, files));
            });
        for (const auto& stream : collectionRequestContinuations_)
            stream->yield(context);
    });
    return result;
}

} // namespace foundation::diagnostics
