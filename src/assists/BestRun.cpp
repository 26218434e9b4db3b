/*
 * Stores the best replay for each mode, level and vehicle as text in PlayerPrefs, and brings it
 * back for playing. toText writes the recording field by field into bytes, deflates them, appends
 * a checksum and encodes the result as base64url; fromText reverses this and refuses data that
 * breaks the format or its ranges. load adds a check that the run belongs to the key it was found
 * under. offer and startReplay both go through load, so a damaged entry is never played and does
 * not block a new best.
 */
#include "assists/BestRun.h"

#include <cmath>
#include <cstring>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/prefs/player_prefs.h"
#include "platform/text/compression.h"
#include "state/PrefKeys.h"

namespace BestRun {

namespace {

// Leads the unpacked bytes. A change to the field order or encoding needs a new mark, or older
// saves would be read with the wrong layout.
constexpr char kMagic[2] = {'R', '2'};
constexpr uint32_t kMaxSteps = 50 * 60 * 30;  // half an hour of physics steps
constexpr size_t kMaxBytes = 1 << 20;         // what a saved run may unpack to

// Writes integers low byte first by shifting, so the saved bytes do not depend on the machine's
// byte order. Each method has its mirror in Reader, and the two must change together.
class Writer {
 public:
  void u8(uint8_t v) { out.push_back(static_cast<char>(v)); }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  // Seven bits a byte, low bits first, with the high bit meaning that more follow: 300 becomes AC
  // 02, and values under 128 take one byte.
  void varint(uint32_t v) {
    while (v >= 0x80) u8(static_cast<uint8_t>(v | 0x80)), v >>= 7;
    u8(static_cast<uint8_t>(v));
  }
  void input(float v) {
    // Rounded to a whole step and kept as two's complement in two bytes: with 1024 steps, -1
    // becomes -1024, stored as 00 FC.
    const auto n = static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * ReplayRecording::kInputSteps)));
    u8(static_cast<uint8_t>(n & 0xFF)), u8(static_cast<uint8_t>(n >> 8));
  }
  void f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    u32(bits);
  }
  std::string out;
};

// Reads what Writer wrote. A failed read clears ok and yields a value instead of stopping, so the
// caller can read a run of fields and test ok once, before relying on them.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool ok = true;
  uint8_t u8() {
    if (pos_ >= in_.size()) {
      ok = false;
      return 0;
    }
    return static_cast<uint8_t>(in_[pos_++]);
  }
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(u8()) << (8 * i);
    return v;
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  uint32_t varint() {
    uint32_t v = 0;
    // Five bytes are enough for 32 bits; a longer chain is refused rather than shifted out of
    // range.
    for (int shift = 0; shift < 35 && ok; shift += 7) {
      const uint8_t b = u8();
      v |= static_cast<uint32_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    ok = false;
    return 0;
  }
  // A pedal or wheel value: a signed count of 1/1024 steps in two bytes.
  float input() {
    const uint16_t lo = u8(), hi = u8();
    return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)))) / ReplayRecording::kInputSteps;
  }
  float f32() {
    const uint32_t bits = u32();
    float v;
    std::memcpy(&v, &bits, 4);
    // No range check follows for the end position and angles, so NaN and infinity are caught here.
    if (!std::isfinite(v)) ok = false;
    return v;
  }
  bool atEnd() const { return pos_ == in_.size(); }

 private:
  std::string_view in_;
  size_t pos_ = 0;
};

}  // namespace

// key(1, 4, 2) gives "BestRun_1_4_2". Saved runs are found by this text, so changing its form
// loses them.
std::string key(int mode, int level, int vehicle) {
  return "BestRun_" + std::to_string(mode) + "_" + std::to_string(level) + "_" + std::to_string(vehicle);
}

std::string toText(const ReplayRecording& r) {
  Writer w;
  w.u8(static_cast<uint8_t>(kMagic[0]));
  w.u8(static_cast<uint8_t>(kMagic[1]));
  w.u32(r.stepCount);
  w.u32(r.randomState.x), w.u32(r.randomState.y), w.u32(r.randomState.z), w.u32(r.randomState.w);
  w.i32(r.buildIndex), w.i32(r.mode), w.i32(r.levelId), w.i32(r.levelIdTime), w.i32(r.carId);
  for (float v : {r.endPosition.x, r.endPosition.y, r.endPosition.z, r.endEuler.x, r.endEuler.y, r.endEuler.z}) w.f32(v);
  w.u8(r.failed ? 1 : 0);
  w.i32(r.precision);
  w.u32(static_cast<uint32_t>(r.changes.size()));
  uint32_t previous = 0;
  for (const ReplayRecording::Change& c : r.changes) {
    // Stores the gap to the previous change, so changes must be in rising step order: steps 10 and
    // 40 are written as 10 and 30.
    w.varint(c.step - previous);
    previous = c.step;
    // The recorder keeps whole 1/1024 steps (ReplayRecording::quantised), so these are exact.
    w.input(c.input.drive.throttle), w.input(c.input.drive.brake), w.input(c.input.drive.steer);
    // Four flags in one byte: handbrake 1, brakeReverses 2, reverseLever 4, canControl 8. fromText
    // refuses values above 15.
    w.u8(static_cast<uint8_t>((c.input.drive.handbrake ? 1 : 0) | (c.input.drive.brakeReverses ? 2 : 0) | (c.input.reverseLever ? 4 : 0) |
                              (c.input.canControl ? 8 : 0)));
  }
  // The ghost's track: millimetres and tenths of a degree, each sample as its change from the
  // one before (small numbers, which DEFLATE packs well).
  w.u32(static_cast<uint32_t>(r.track.size()));
  int32_t last[4] = {0, 0, 0, 0};
  for (const ReplayRecording::Pose& p : r.track) {
    const int32_t now[4] = {static_cast<int32_t>(std::lround(p.x * 1000)), static_cast<int32_t>(std::lround(p.y * 1000)),
                            static_cast<int32_t>(std::lround(p.z * 1000)), static_cast<int32_t>(std::lround(p.yawDeg * 10))};
    for (int i = 0; i < 4; ++i) {
      const int32_t d = now[i] - last[i];
      // Folds the sign into the lowest bit so that small negative changes stay short too: 1
      // becomes 2, -1 becomes 1 and -3 becomes 5.
      w.varint((static_cast<uint32_t>(d) << 1) ^ static_cast<uint32_t>(d >> 31));
      last[i] = now[i];
    }
  }
  std::string packed = engine::deflateBytes(w.out);
  // Taken over the unpacked bytes, so the check on reading covers the unpacking as well.
  const uint32_t crc = engine::crc32Of(w.out);
  for (int i = 0; i < 4; ++i) packed.push_back(static_cast<char>(crc >> (8 * i)));
  return engine::base64UrlEncode(packed);
}

std::optional<ReplayRecording> fromText(std::string_view text) {
  bool cut = false;
  const auto packed = engine::base64UrlDecode(text, cut);
  // Four bytes are the checksum, which leaves at least two for the packed data; the size test also
  // keeps the subtractions below from wrapping.
  if (!packed || cut || packed->size() < 6) return std::nullopt;
  uint32_t crc = 0;
  for (int i = 0; i < 4; ++i) crc |= static_cast<uint32_t>(static_cast<uint8_t>((*packed)[packed->size() - 4 + i])) << (8 * i);
  const auto raw = engine::inflateBytes(std::string_view(*packed).substr(0, packed->size() - 4), kMaxBytes);
  if (!raw || engine::crc32Of(*raw) != crc) return std::nullopt;
  Reader rd(*raw);
  ReplayRecording r;
  if (rd.u8() != kMagic[0] || rd.u8() != kMagic[1]) return std::nullopt;
  r.stepCount = rd.u32();
  // Braces evaluate their items from left to right, which keeps the reads in file order; ordinary
  // function arguments would not promise that.
  r.randomState = {rd.u32(), rd.u32(), rd.u32(), rd.u32()};
  r.buildIndex = rd.i32(), r.mode = rd.i32(), r.levelId = rd.i32(), r.levelIdTime = rd.i32(), r.carId = rd.i32();
  r.endPosition = {rd.f32(), rd.f32(), rd.f32()};
  r.endEuler = {rd.f32(), rd.f32(), rd.f32()};
  r.failed = rd.u8() != 0;
  r.precision = rd.i32();
  const uint32_t n = rd.u32();
  // Checked before n is used to reserve memory. There is at most one change per step, so n cannot
  // exceed stepCount.
  if (!rd.ok || r.stepCount == 0 || r.stepCount > kMaxSteps || n > r.stepCount || r.buildIndex < 1 || r.buildIndex > 6 || r.mode < 1 ||
      r.mode > 2 || r.levelId < 0 || r.levelId > 29 || r.levelIdTime < 0 || r.levelIdTime > 29 || r.carId < 0 || r.carId > 99)
    return std::nullopt;
  r.changes.reserve(n);
  for (uint32_t i = 0; i < n && rd.ok; ++i) {
    ReplayRecording::Change c;
    const uint32_t gap = rd.varint();
    c.step = (r.changes.empty() ? 0 : r.changes.back().step) + gap;
    // The first change may fall on step 0, but later ones must move forward, so two changes cannot
    // share a step.
    if (!r.changes.empty() && gap == 0) return std::nullopt;
    c.input.drive.throttle = rd.input(), c.input.drive.brake = rd.input(), c.input.drive.steer = rd.input();
    const uint8_t f = rd.u8();
    c.input.drive.handbrake = f & 1, c.input.drive.brakeReverses = f & 2, c.input.reverseLever = f & 4, c.input.canControl = f & 8;
    const engine::DriveInput& d = c.input.drive;
    // Limiting the gap as well catches a sum that wrapped round 32 bits and came out as a small,
    // plausible step.
    if (gap > r.stepCount || c.step >= r.stepCount || f > 15 || d.throttle < 0 || d.throttle > 1 ||
        d.brake < 0 || d.brake > 1 || d.steer < -1 || d.steer > 1)
      return std::nullopt;
    r.changes.push_back(c);
  }
  const uint32_t samples = rd.u32();
  // One pose per kTrackSteps steps, plus one for the start, is the most that is accepted, which
  // also bounds the reserve below.
  if (!rd.ok || samples > r.stepCount / ReplayRecording::kTrackSteps + 1) return std::nullopt;
  int64_t last[4] = {0, 0, 0, 0};
  r.track.reserve(samples);
  for (uint32_t i = 0; i < samples && rd.ok; ++i) {
    for (int k = 0; k < 4; ++k) {
      const uint32_t z = rd.varint();
      // Reverses the sign folding: z = 5 gives 2 with its bits flipped, which is -3. The sums are
      // 64-bit, so adding a 32-bit change cannot overflow before the limit is tested.
      last[k] += static_cast<int32_t>((z >> 1) ^ (~(z & 1) + 1));
      if (last[k] < -100000000 || last[k] > 100000000) return std::nullopt;  // 100 km off: not a level's
    }
    r.track.push_back({static_cast<float>(last[0]) / 1000, static_cast<float>(last[1]) / 1000, static_cast<float>(last[2]) / 1000,
                       static_cast<float>(last[3]) / 10});
  }
  // Bytes left over mean the layout did not match, so the run is refused even though its checksum
  // was right.
  if (!rd.ok || !rd.atEnd()) return std::nullopt;
  return r;
}

// Higher precision wins, and fewer steps decide a tie. An equal run is not better, so the saved
// one stays.
bool better(const ReplayRecording& a, const ReplayRecording& b) {
  if (a.precision != b.precision) return a.precision > b.precision;
  return a.stepCount < b.stepCount;
}

std::optional<ReplayRecording> load(int mode, int level, int vehicle) {
  const std::string k = key(mode, level, vehicle);
  if (!PlayerPrefs::HasKey(k)) return std::nullopt;
  auto r = fromText(PlayerPrefs::GetString(k));
  // Damage is logged, while a readable run whose mode, level or vehicle differs from the key is
  // dropped quietly. Mode 1 keeps its level in levelId, mode 2 in levelIdTime.
  if (!r) engine::Log::warning("the saved best run " + k + " is damaged; it is not played");
  else if (r->mode != mode || (mode == 1 ? r->levelId : r->levelIdTime) != level || r->carId != vehicle) r.reset();
  return r;
}

bool offer(const ReplayRecording& rec) {
  if (rec.failed || PlayerPrefs::InScratch() || (rec.mode != 1 && rec.mode != 2)) return false;
  const int level = rec.mode == 1 ? rec.levelId : rec.levelIdTime;
  // An absent or damaged entry loads as nothing, so the new run then replaces it without a
  // comparison.
  auto saved = load(rec.mode, level, rec.carId);
  if (saved && !better(rec, *saved)) return false;
  PlayerPrefs::SetString(key(rec.mode, level, rec.carId), toText(rec));
  return true;
}

bool startReplay(int mode, int level, int vehicle) {
  // Loaded before anything is changed: when there is no usable run, the player's chosen mode,
  // level and vehicle stay as they were.
  auto rec = load(mode, level, vehicle);
  if (!rec) return false;
  PlayerPrefs::SetInt(PrefKeys::Mode, mode);
  PlayerPrefs::SetInt(mode == 1 ? PrefKeys::LevelID : PrefKeys::LevelIDTIME, level);
  PlayerPrefs::SetInt(PrefKeys::CarID, vehicle);
  // Handed over before the scene is loaded, together with the preferences that select the recorded
  // level and vehicle.
  ReplayPlayer::pending() = *rec;
  engine::Time::setTimeScale(1);
  return engine::world::scenes().loadScene(rec->buildIndex);
}

}  // namespace BestRun
