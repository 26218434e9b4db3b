#pragma once
// A curve of keys (time in seconds -> value) for designed motion, such as the toast's rise.
//
// Between two keys the value follows a cubic Hermite segment built from the keys' out and in
// tangents (slopes in value per second); tangents of 0 give the usual ease in and out, and
// `Linear` keys make straight segments. Before the first key the curve holds the first value,
// after the last key the last value. An empty curve is 0 everywhere and lasts 0 seconds.
#include <algorithm>
#include <vector>

#include "platform/core/reflect.h"

struct CurveKey {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
  }
  // Straight segments through the points (each key's tangents are the slopes of its segments).
  static AnimationCurve Linear(const std::vector<std::pair<float, float>>& points) {
    std::vector<CurveKey> keys;
    for (const auto& [t, v] : points) keys.push_back({t, v, 0, 0});
    std::stable_sort(keys.begin(), keys.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
      float dt = keys[i + 1].time - keys[i].time;
      float slope = dt > 0 ? (keys[i + 1].value - keys[i].value) / dt : 0;
      keys[i].outTangent = slope;
      keys[i + 1].inTangent = slope;
    }
    return AnimationCurve(std::move(keys));
  }

  const std::vector<CurveKey>& keys() const { return keys_; }
  // Time of the last key (0 when there is none).
  float lastKeyTime() const { return keys_.empty() ? 0 : keys_.back().time; }

  float Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    size_t i = 1;
    while (keys_[i].time < time) ++i;
    const CurveKey& a = keys_[i - 1];
    const CurveKey& b = keys_[i];
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    float t = (time - a.time) / dt;
    float t2 = t * t, t3 = t2 * t;
    float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
  }

 private:
  std::vector<CurveKey> keys_;
};

// Shown by the inspector as [[time, value], ...].
inline void writeJson(engine::Json& out, const AnimationCurve& curve) {
  engine::writeEmptyArray(out);
  for (const CurveKey& k : curve.keys()) {
    engine::Json& pair = engine::appendJson(out);
    engine::writeEmptyArray(pair);
    engine::writeJson(engine::appendJson(pair), k.time);
    engine::writeJson(engine::appendJson(pair), k.value);
  }
}
