#include "foundation/future/Future.h"

#include <cstdio>
#include <cstdlib>

namespace foundation::detail {

void stopOnSecondCompletion()
{
    std::fprintf(stderr, "Future: completed a second time; the first value is kept\n");
    std::abort();
}

} // namespace foundation::detail
