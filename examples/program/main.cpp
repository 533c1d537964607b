// The kiosk's run entry until the application exists: shows one page of a content package.
#include <iostream>
#include <string_view>
#include <vector>

#include "examples/kiosk/Kiosk.h"

int main(int argc, char** argv)
{
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    auto options = vitrane::examples::parseKioskArguments(arguments);
    if (options.isFailure()) {
        std::cerr << "showroom: " << options.error() << "\n\n" << vitrane::examples::kioskUsage();
        return 2;
    }
    if (options.value().help) {
        std::cout << vitrane::examples::kioskUsage();
        return 0;
    }
    return vitrane::examples::runKiosk(options.value());
}
