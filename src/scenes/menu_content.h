#pragma once
// The menu's content file, assets/menu.json: the starting score ("Coins" on first run) and the
// garage's extra vehicles (vehicle index, price, card icon and colour).
//
// The file is looked for as "menu.json" in $SPOTON_ASSETS_DIR, then in an "assets" folder beside
// the program or above it, then in the source tree's assets/. A missing or refused file is
// logged once, naming the file and the entry, and the built-in content below is used instead,
// so the menu always builds.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

struct GarageEntry {
  int carID = 3;       // vehicle index, 3 and up
  std::string name;    // for object names and logs; not shown
  int price = 0;       // "Tcoins"
  std::string icon = "car";
  engine::Color color{0.3f, 0.5f, 0.8f, 1};
};

struct MenuContent {
  int startingScore = 200;
  std::vector<GarageEntry> garage;
};

// The content the game ships with, used when the file cannot be read.
MenuContent defaultMenuContent();

// Checks every field. `vehicleCount` is how many vehicles vehicles.json has: a garage entry must
// name one of them (3 .. vehicleCount-1), and no two entries the same one. On a refusal returns
// nothing and sets `error` to a sentence naming the file and the entry.
std::optional<MenuContent> parseMenuContent(std::string_view text, int vehicleCount, std::string* error);

// The file's content, read once per process (logged fallback to defaultMenuContent()).
const MenuContent& menuContent();
