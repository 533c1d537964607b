#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/MainLoop.h"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

// What a screen reader reads of an application over the accessibility bus (AT-SPI), through
// the bus's own registry, with plain D-Bus calls.
namespace testsupport::gtk {

// AT-SPI state bits used by the tests.
constexpr unsigned atspiStateChecked = 4;
constexpr unsigned atspiStateFocused = 12;
constexpr unsigned atspiStateSelected = 23;

struct AtspiNode {
    std::string bus, path;
    std::string role; // the toolkit's role name ("button", "label", ...)
    std::string name, description;
    std::vector<unsigned> states;
    std::vector<std::string> actions;
    std::optional<double> value; // the Value interface's current value
    std::optional<std::string> text; // the Text interface's content
    int x = 0, y = 0, width = 0, height = 0; // extents in the window
    std::vector<AtspiNode> children;

    bool has(unsigned state) const;
    // The first node, depth first, with this role and name.
    const AtspiNode* find(const std::string& role, const std::string& name) const;
    // Every node's "role name" line, depth first (for messages and absence checks).
    std::string outline(int depth = 0) const;
};

// Every call blocks until the application answers; an application that answers on this
// thread's main loop is read through the helpers below, which call from another thread.
class AtspiReader {
public:
    // Connects to the accessibility bus of the session, the toolkits' accessibility turned on
    // for it ("IsEnabled" of the bus's status); null when there is none.
    static std::unique_ptr<AtspiReader> connect();
    ~AtspiReader();

    // The accessible tree of the application run by process `pid`, as the registry lists it.
    std::optional<AtspiNode> application(int pid);
    // Runs an action of a node by its name; false when it has none of that name or it failed.
    bool doAction(const AtspiNode& node, const std::string& action);

private:
    explicit AtspiReader(GDBusConnection* connection);
    GVariant* call(const std::string& bus, const std::string& path, const char* interface, const char* method,
        GVariant* arguments, const char* replyType);
    GVariant* property(const std::string& bus, const std::string& path, const char* interface, const char* name);
    AtspiNode read(const std::string& bus, const std::string& path, int depth);

    GDBusConnection* connection_;
};

// Runs `work` on a thread of its own while this thread's main loop turns (the window answers
// the reader's calls there).
template <typename F> auto offMainThread(F work)
{
    auto result = std::async(std::launch::async, std::move(work));
    runMainLoopUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        std::chrono::seconds(60));
    return result.get();
}

// Connects to the session's accessibility bus from another thread (null when there is none).
std::unique_ptr<AtspiReader> connectAtspiReader();

// Reads this process's accessible tree until it satisfies `check` (an application's tree
// follows its views shortly after they change); the last tree read when it never does.
struct AtspiReading {
    std::optional<AtspiNode> tree;
    bool satisfied = false;
};
AtspiReading readOwnApplicationUntil(AtspiReader& reader, const std::function<bool(const AtspiNode&)>& check,
    std::chrono::milliseconds deadline = std::chrono::seconds(20));

// Runs one action of a node from another thread; whether it ran.
bool doAtspiAction(AtspiReader& reader, const AtspiNode& node, const std::string& action);

} // namespace testsupport::gtk
