#pragma once

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a screen reader reads of an application over the accessibility bus (AT-SPI), through
// the bus's own registry, with plain D-Bus calls. Every call blocks: use it off the thread
// that runs the application's main loop (see offMainThread in the tests).
namespace atspi {

// AT-SPI state bits used by the tests.
constexpr unsigned stateChecked = 4;
constexpr unsigned stateFocused = 12;
constexpr unsigned stateSelected = 23;

struct Node {
    std::string bus, path;
    std::string role; // the toolkit's role name ("button", "label", ...)
    std::string name, description;
    std::vector<unsigned> states;
    std::vector<std::string> actions;
    std::optional<double> value; // the Value interface's current value
    std::optional<std::string> text; // the Text interface's content
    int x = 0, y = 0, width = 0, height = 0; // extents in the window
    std::vector<Node> children;

    bool has(unsigned state) const;
    // The first node, depth first, with this role and name.
    const Node* find(const std::string& role, const std::string& name) const;
    // Every node's "role name" line, depth first (for messages and absence checks).
    std::string outline(int depth = 0) const;
};

class Reader {
public:
    // Connects to the accessibility bus of the session; null when there is none.
    static std::unique_ptr<Reader> connect();
    ~Reader();

    // The accessible tree of the application run by process `pid`, as the registry lists it.
    std::optional<Node> application(int pid);
    // Runs an action of a node by its name; false when it has none of that name or it failed.
    bool doAction(const Node& node, const std::string& action);

private:
    explicit Reader(GDBusConnection* connection);
    GVariant* call(const std::string& bus, const std::string& path, const char* interface, const char* method,
        GVariant* arguments, const char* replyType);
    GVariant* property(const std::string& bus, const std::string& path, const char* interface, const char* name);
    Node read(const std::string& bus, const std::string& path, int depth);

    GDBusConnection* connection_;
};

} // namespace atspi
