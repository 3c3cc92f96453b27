// Until Steam support lands, no Steam client counts as found, so the Game page shows no
// STEAM card and add_to_steam is never reached.
#include "desktop/steam.h"

namespace zephr {

bool steam_available() { return false; }

bool add_to_steam(std::string& message) {
    message = "Adding to Steam isn't available in this build.";
    return false;
}

}  // namespace zephr
