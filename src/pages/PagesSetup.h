#pragma once
// Makes every page class (agreement, policy, more games, e-mail, data deletion) known by name to
// the automation interface before any instance exists, as RegisterAdsTypes does for the adverts.
void RegisterPageTypes();
