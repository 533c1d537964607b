#pragma once

#include "platform/reactive/ObservableObject.h"

namespace vitrane::app {

// What the device is doing as a whole: normal operation, the builder's preview, a reconfiguration,
// the fresh launch, and the content that waits for an idle moment to be shown. The lifecycle owns
// the one instance; every other part reads it, and moves it only through the transitions below,
// each named for what happened. Observers subscribe to publisher(): the current state first, then
// each new one (a transition that changes nothing publishes nothing). Main thread only.
class DeviceMode final : public platform::ObservableObject {
public:
    struct State {
        bool isBuilderPreviewMode = false;
        bool isNormalMode = false;
        bool isReconfigureInProgress = false;
        // Nothing in the program starts a quick view yet; it is read where one would matter.
        bool isQuickViewInProgress = false;
        bool isFreshLaunch = true;
        // A downloaded package waits to be swapped in.
        bool isPackageFlipPrepared = false;
        // New prices were saved and wait for the next refresh.
        bool isPricingUpdated = false;
        // The builder asked for an on-device preview of a package it sent.
        bool isDirectPackageLoad = false;
        bool operator==(const State&) const = default;
    };

    explicit DeviceMode(bool isBuilderPreviewMode = false);

    const State& state() const { return state_.get(); }
    platform::Published<State>::Publisher publisher() const { return state_.publisher(); }

    bool isBuilderPreviewMode() const { return state().isBuilderPreviewMode; }
    bool isNormalMode() const { return state().isNormalMode; }
    bool isReconfigureInProgress() const { return state().isReconfigureInProgress; }
    bool isQuickViewInProgress() const { return state().isQuickViewInProgress; }
    bool isFreshLaunch() const { return state().isFreshLaunch; }
    bool isPackageFlipPrepared() const { return state().isPackageFlipPrepared; }
    bool isPricingUpdated() const { return state().isPricingUpdated; }
    bool isDirectPackageLoad() const { return state().isDirectPackageLoad; }

    // ---- The mode.
    // Content is shown in normal operation: the installed package's display, or the display's
    // landing page. The launch is no longer fresh from here on.
    void contentShown();
    // Staff started a reconfiguration: normal operation ends until the new content is shown.
    void reconfigureStarted();
    // The reconfiguration's sign-on failed: back to the content shown before it.
    void reconfigureAbandoned();
    // The administration window asks staff for a store and a planogram.
    void administrationShown();
    // The registration's installation replaces the content: neither normal nor reconfiguring.
    void installationStarted();
    // A builder package is shown (chosen in the settings window's preview list).
    void builderPreviewEntered();
    // The on-device preview's bootstrap takes the device out of the builder's preview.
    void builderPreviewLeft();
    void quickViewStarted();
    // A quick view ends into normal operation.
    void quickViewEnded();

    // ---- Content waiting for an idle moment.
    void packageFlipPrepared();
    // The prepared package was swapped in, rolled back or replaced by an installation.
    void packageFlipEnded();
    void pricingUpdated();
    // The saved prices are on screen.
    void pricingApplied();
    // The builder's on-device preview of a package it sent starts, and ends with its set-up.
    void directPackageLoadStarted();
    void directPackageLoadEnded();

private:
    template <typename Change> void transition(Change&& change);

    platform::Published<State> state_;
};

} // namespace vitrane::app
