#pragma once

#include <boost/json/object.hpp>

#include "foundation/future/Future.h"

namespace foundation::diagnostics {

// How a type describes itself for diagnostics: named JSON values.
class DiagnosticDescription {
public:
    virtual ~DiagnosticDescription() = default;

    // Default: the one entry "add your": " diagnostic description here".
    virtual boost::json::object diagnosticDescription() const;
    // Gathers the description, perhaps later. Default: diagnosticDescription(), at once.
    virtual Future<boost::json::object> collectDiagnosticDescription() const;
};

} // namespace foundation::diagnostics
