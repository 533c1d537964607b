#include "tamselkit/Export.h"

extern "C" {
const double TamselKitVersionNumber = 1.0;
const unsigned char TamselKitVersionString[] = "@(#)PROGRAM:TamselKit  PROJECT:TamselKit-1\n";
}
