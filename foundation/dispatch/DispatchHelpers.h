#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/core/Result.h"
#include "foundation/dispatch/Executor.h"
#include "platform/dispatch/DispatchData.h"
#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchIO.h"
#include "platform/dispatch/DispatchQueue.h"

namespace foundation {

// Something that can be paused and continued.
class Suspendable {
public:
    virtual ~Suspendable() = default;
    virtual void resume() = 0;
    virtual void suspend() = 0;
};

// A dispatch queue seen as Suspendable.
class SuspendableQueue final : public Suspendable {
public:
    explicit SuspendableQueue(platform::DispatchQueue queue);
    void resume() override;
    void suspend() override;

private:
    platform::DispatchQueue queue_;
};

// The failure of a channel operation, with the platform's error number.
struct IOError {
    std::int32_t errorCode = 0;
    std::string description() const;
    bool operator==(const IOError&) const = default;
};

// When the group becomes empty, hands the block to the executor.
void notify(const platform::DispatchGroup& group, const Executor& executor, platform::Block block);
// The block runs on the main queue once the group is empty.
void notifyOnMain(const platform::DispatchGroup& group, platform::Block block);

// A stream channel on standard input whose handlers run on the main queue.
platform::DispatchIO standardInputChannel();
// A channel whose cleanup closes the descriptor before calling the caller's
// handler (with the error number, absent when 0).
platform::DispatchIO selfClosingChannel(platform::DispatchIO::StreamType type, int fileDescriptor,
    const platform::DispatchQueue& queue, std::function<void(std::optional<IOError>)> cleanup = {});

using ReadHandler = std::function<void(const Result<platform::DispatchData, IOError>&, bool done)>;
// Byte count on success: the bytes written so far by this write.
using WriteHandler = std::function<void(const Result<std::size_t, IOError>&, bool done)>;

// Reads [lower, upper); ranges whose length does not fit are refused with EINVAL.
void read(const platform::DispatchIO& channel, platform::DispatchData::Range offsets,
    const platform::DispatchQueue& queue, ReadHandler handler);
void write(const platform::DispatchIO& channel, std::int64_t offset, const platform::DispatchData& data,
    const platform::DispatchQueue& queue, WriteHandler handler);

} // namespace foundation
