// The program vitrane: the kiosk application.
#include "app/program/VitraneProgram.h"

int main(int argc, char** argv)
{
    return vitrane::app::runVitraneProgram(argc, argv);
}
