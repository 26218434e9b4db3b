#pragma once
// The best run of each level and vehicle, kept in the save as its recording, so that it can be
// watched again in a later run of the game.
//
// Best is the higher precision score, then the shorter time (steps). A run counts once it ends
// on the complete panel; failed runs, replays and runs in a scratch session of the save (a
// level from a code) never reach the save.
//
// The saved form ("BestRun_<mode>_<level>_<vehicle>", a string) is the recording's inputs per
// physics step as changes, in raw DEFLATE, URL-safe base64 and a CRC-32: a minute of driving
// is about one to three kilobytes. Reading it back checks the checksum, the sizes and every
// value's range; a damaged entry is ignored (and logged), never played.
#include <optional>
#include <string>
#include <string_view>

#include "assists/ReplayRecorder.h"

namespace BestRun {

std::string key(int mode, int level, int vehicle);
std::string toText(const ReplayRecording& rec);
std::optional<ReplayRecording> fromText(std::string_view text);

// Whether `a` beats `b`.
bool better(const ReplayRecording& a, const ReplayRecording& b);
// Keeps `rec` when it beats the saved best of its level and vehicle; returns whether it did.
bool offer(const ReplayRecording& rec);
std::optional<ReplayRecording> load(int mode, int level, int vehicle);
// Chooses the level and vehicle as the level page does and loads the scene to replay the
// saved best; false (nothing changed) when there is none.
bool startReplay(int mode, int level, int vehicle);

}  // namespace BestRun
