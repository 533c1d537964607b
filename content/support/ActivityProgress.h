#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "content/support/PerformanceMonitor.h"
#include "foundation/future/Future.h"
#include "foundation/utilities/UUID.h"
#include "platform/dispatch/DispatchQueue.h"

namespace foundation::network {
struct Progress;
}

namespace vitrane::core {

// What a transfer reports of its progress; a node copies it with update(from).
struct ProgressValues {
    bool isIndeterminate = false;
    std::int64_t totalUnitCount = 0;
    std::int64_t completedUnitCount = 0;
    std::string additionalDescription;

    // A network transfer's bytes: indeterminate while its size is not known.
    static ProgressValues fromTransfer(const foundation::network::Progress& progress);
};

// One node of a progress tree for long content operations. A node's operations run one at a time
// on its own serial queue and answer through futures; counts are never derived from the children,
// which only record the sub-steps. Every change is announced by posting progressUpdated (object:
// the node) on the main queue; the announcing operation never waits for the post, so observers
// read the node's current state when they hear of it. Shared: made by make(), held as shared_ptr.
class ActivityProgress : public std::enable_shared_from_this<ActivityProgress> {
public:
    using Done = std::monostate;
    using Node = std::shared_ptr<ActivityProgress>;
    static constexpr std::string_view progressUpdated = "ActivityProgress.progressUpdated";

    // Everything a node holds but its identity, read in one entry.
    struct State {
        double totalUnitCount = 0;
        double completedUnitCount = 0;
        std::string description;
        std::string detailedDescription;
        bool isIndeterminate = false;
        std::optional<PerformanceCheckpoint> performanceCheckpoint;
        std::vector<Node> children;
    };

    // An empty root: no checkpoint, not indeterminate.
    static Node make();
    // A node that opens a checkpoint named after its description; indeterminate when the total is
    // at most 0. Values are stored as given.
    static Node make(std::string description, std::string detailedDescription, std::vector<Node> children,
        double totalUnitCount, double completedUnitCount);

    ~ActivityProgress();
    ActivityProgress(const ActivityProgress&) = delete;
    ActivityProgress& operator=(const ActivityProgress&) = delete;

    // Identity and equality need no entry.
    const foundation::UUID& id() const { return id_; }
    bool operator==(const ActivityProgress& other) const { return id_ == other.id_; }

    foundation::Future<State> state() const;
    foundation::Future<double> totalUnitCount() const;
    foundation::Future<double> completedUnitCount() const;
    foundation::Future<std::string> description() const;
    foundation::Future<std::string> detailedDescription() const;
    foundation::Future<bool> isIndeterminate() const;
    foundation::Future<std::optional<PerformanceCheckpoint>> performanceCheckpoint() const;
    foundation::Future<std::vector<Node>> children() const;

    // A child with the given description and total, appended to the children; announces this
    // node, not the child.
    foundation::Future<Node> addChild(std::string description, double totalUnitCount);
    foundation::Future<Node> addChild(std::string description, std::int64_t totalUnitCount);
    foundation::Future<Node> addChild(std::string description);
    // Ends the child's checkpoint (again, when removed twice) and drops every child of its id;
    // announces this node. Enters the child, then this node, never both at once.
    foundation::Future<Done> removeChild(Node child);
    void scheduleRemoveChild(Node child);

    // The completed count grows by the amount, never past the total.
    foundation::Future<Done> advance(double amount = 1);

    // Always announces.
    foundation::Future<Done> setDescription(std::string description);
    // These announce when update is set.
    foundation::Future<Done> setCompletedUnitCount(double count, bool update);
    foundation::Future<Done> setTotalUnitCount(double total, bool update);
    foundation::Future<Done> setDetailedDescription(std::string text, bool update);
    foundation::Future<Done> setCompletedFraction(double fraction, bool update);
    foundation::Future<Done> setIsIndeterminate(bool indeterminate, bool update);

    // Non-waiting forms: the change happens later; each announces twice.
    void scheduleCompletedFraction(double fraction);
    void scheduleCompletedUnitCount(double count);
    void scheduleTotalUnitCount(double total);

    // Copies a transfer's values in four separate entries (others may run between them), the
    // completed count capped by the total just written; announces once.
    foundation::Future<Done> update(const ProgressValues& progress);
    void scheduleUpdate(ProgressValues progress);

    // Posts progressUpdated for the node on the main queue, without waiting.
    static void postProgressUpdated(const Node& node);

private:
    struct Private { };

public:
    ActivityProgress(Private, State state);

private:
    // Runs the work on the node's queue; the future completes with its result.
    template <typename F> auto enter(F work) const;
    foundation::Future<Done> change(bool announce, std::function<void(State&)> mutation);
    void scheduleTwice(foundation::Future<Done> operation);

    const foundation::UUID id_ = foundation::UUID::random();
    const platform::DispatchQueue queue_;
    State state_;
};

} // namespace vitrane::core
