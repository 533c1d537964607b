#include "foundation/diagnostics/DiagnosticDescription.h"

namespace foundation::diagnostics {

boost::json::object DiagnosticDescription::diagnosticDescription() const
{
    return boost::json::object{{"add your", " diagnostic description here"}};
}

Future<boost::json::object> DiagnosticDescription::collectDiagnosticDescription() const
{
    return Future<boost::json::object>::withValue(diagnosticDescription());
}

} // namespace foundation::diagnostics
