#pragma once

#include <memory>
#include <optional>
#include <string>

#include "content/builder/RecordError.h"

namespace vitrane::core {

class Component;
class Package;

// The error of a component exchanged with the builder server (RecordError.h) and the conflict it holds;
// only the builder's component forms (ComponentRemoteForm.h) make it.

// The local package and component whose server copy has changed. Holds both alive.
struct ComponentConflict {
    std::shared_ptr<Package> localPackage;
    std::shared_ptr<Component> localComponent;
};

// A component exchanged with the builder server that cannot be taken over, with fixed texts.
class ComponentError : public RecordError<ComponentError, ComponentConflict> {
public:
    using RecordError::RecordError;

    // Made afresh on each call, so a renamed component's conflict names its current name.
    std::string errorDescription() const;
};

} // namespace vitrane::core
