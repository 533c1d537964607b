#include "webbridge/session/CommandInvoker.h"

#include <utility>

#include "foundation/dispatch/Executor.h"
#include "webbridge/messages/Logger.h"
#include "webbridge/session/SKCommand.h"

namespace vitrane::webbridge {

CommandInvoker::CommandInvoker() = default;
CommandInvoker::~CommandInvoker() = default;

CommandInvoker& CommandInvoker::shared()
{
    static CommandInvoker invoker;
    return invoker;
}

void CommandInvoker::addCommand(std::unique_ptr<Commandable> command)
{
    std::lock_guard lock(mutex_);
    commands_.push_back(std::move(command));
}

std::size_t CommandInvoker::waitingCount() const
{
    std::lock_guard lock(mutex_);
    return commands_.size();
}

std::unique_ptr<Commandable> CommandInvoker::takeLast()
{
    std::lock_guard lock(mutex_);
    if (commands_.empty())
        return nullptr;
    auto command = std::move(commands_.back());
    commands_.pop_back();
    return command;
}

foundation::Future<std::monostate> CommandInvoker::execute()
{
    while (auto command = takeLast()) {
        Logger::debug("Executing event: " + command->event().description());
        // A delegate may answer on the main thread; the next command still runs on a worker.
        co_await command->execute().resumingOn(foundation::Dispatch::background);
    }
    co_return std::monostate{};
}

} // namespace vitrane::webbridge
