#include "enveloq/Export.h"

extern "C" {
const double EnveloqVersionNumber = 1.0;
const unsigned char EnveloqVersionString[] = "@(#)PROGRAM:Enveloq  PROJECT:Enveloq-1\n";
}
