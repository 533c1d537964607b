#pragma once

namespace vitrane::ui {

// A node of the view tree. So far only its identity as a type is settled: the content provider
// and the property types take nodes by reference. Its properties, construction by view kind
// and coding come with the node itself.
class ViewData {
public:
    // The shared default node, made once on first use and never changed. Lookups made on behalf
    // of no particular node (a bound colour, say) pass it.
    static const ViewData& defaultNode();
};

} // namespace vitrane::ui
