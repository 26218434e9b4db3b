#pragma once
// What the desktop host shows for this game: which host methods are rewarded videos,
// interstitials and banners, the house adverts (made from the game's vehicles, garage and
// levels), the agreement and privacy pages (assets/pages/), the "more games" page (the game's
// own modes) and the support mailbox. The host itself knows nothing of the game.
//
// Configuration: host.rewarded_seconds (default 15) is how long a rewarded video runs before it
// can be closed with its reward; host.support_mailbox (default "kefu") is the support address's
// part before the '@', which the host sends for the e-mail line (the game adds its mail suffix,
// support.mail_suffix); an empty one hides the line. An address given whole keeps its mailbox.
#include <string>

#include "platform/host/desktop_host.h"

namespace engine {
class Config;
}

// The setup for this game, from the content files and the configuration.
engine::DesktopHostSetup desktopHostSetup(const engine::Config& config);
// desktopHostSetup() handed to the desktop host.
void configureDesktopHost(const engine::Config& config);
// The Chinese name the game shows for a vehicle of vehicles.json ("car" -> "轿车"); the name
// itself when there is none.
std::string vehicleDisplayName(const std::string& name);
