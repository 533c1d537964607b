#pragma once

#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "foundation/future/Future.h"

namespace vitrane::webbridge {

class Commandable;

// Runs the commands pages post. Commands wait in a list under a lock; execute() takes the most
// recently added one, runs it and goes on until the list is empty. It does not hold the list
// while a command waits for its answer, so execute() calls on several workers of a concurrent
// queue run commands side by side, and a command that is never answered holds up only its run.
class CommandInvoker {
public:
    CommandInvoker();
    ~CommandInvoker();
    CommandInvoker(const CommandInvoker&) = delete;
    CommandInvoker& operator=(const CommandInvoker&) = delete;

    // Shared by every web view of the session, for the life of the process.
    static CommandInvoker& shared();

    void addCommand(std::unique_ptr<Commandable> command);
    // Starts on the calling thread; after a command's answer it continues off the main thread.
    // Completes when it finds the list empty.
    foundation::Future<std::monostate> execute();

    std::size_t waitingCount() const;

private:
    std::unique_ptr<Commandable> takeLast();

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Commandable>> commands_;
};

} // namespace vitrane::webbridge
