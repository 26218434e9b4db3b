#include "platform/render/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

class Builder {
 public:
  explicit Builder(MeshData& m) : m_(m) {}

  uint32_t vertex(Vec3 p, Vec3 n, float accent) {
    m_.vertices.push_back({p, n, accent});
    return static_cast<uint32_t>(m_.vertices.size() - 1);
  }

  // Adds a triangle, turned so that it winds counter-clockwise seen from the side its vertex
  // normals point to. Every generator below relies on this instead of getting each winding
  // right by hand. Degenerate triangles are dropped.
  void triangle(uint32_t a, uint32_t b, uint32_t c) {
    const Vec3 pa = m_.vertices[a].position, pb = m_.vertices[b].position, pc = m_.vertices[c].position;
    const Vec3 face = glm::cross(pb - pa, pc - pa);
    if (glm::dot(face, face) < 1e-14f) return;
    const Vec3 n = m_.vertices[a].normal + m_.vertices[b].normal + m_.vertices[c].normal;
    if (glm::dot(face, n) < 0) std::swap(b, c);
    m_.indices.insert(m_.indices.end(), {a, b, c});
  }
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    triangle(a, b, c);
    triangle(a, c, d);
  }

 private:
  MeshData& m_;
};

// Axis coordinates across one face of a rounded box of half-extent h and edge radius r: the two
// ends of the flat part and, beyond them, points whose projection onto the edge arc is evenly
// spaced in angle (each face carries half of every 90-degree edge arc).
std::vector<float> roundedAxis(float h, float r, int arcSteps) {
  std::vector<float> out;
  if (r <= 0) return {-h, h};
  const float flat = h - r;
  for (int k = arcSteps; k >= 1; --k) out.push_back(-flat - r * std::tan(k * (kPi / 4) / arcSteps));
  out.push_back(-flat);
  if (flat > 1e-6f) out.push_back(flat);
  for (int k = 1; k <= arcSteps; ++k) out.push_back(flat + r * std::tan(k * (kPi / 4) / arcSteps));
  return out;
}

void buildRoundedBox(Builder& b, Vec3 half, float radius, int arcSteps) {
  const float r = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
  const Vec3 inner = half - Vec3(r);
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const auto us = roundedAxis(half[u], r, arcSteps);
    const auto vs = roundedAxis(half[v], r, arcSteps);
    for (float sign : {-1.0f, 1.0f}) {
      std::vector<uint32_t> grid;
      grid.reserve(us.size() * vs.size());
      for (float cu : us)
        for (float cv : vs) {
          Vec3 p(0);
          p[axis] = sign * half[axis];
          p[u] = cu;
          p[v] = cv;
          const Vec3 core = glm::clamp(p, -inner, inner);
          const Vec3 d = p - core;
          Vec3 n(0), pos = p;
          if (r > 0 && glm::dot(d, d) > 1e-12f) {
            n = glm::normalize(d);
            pos = core + n * r;
          } else {
            n[axis] = sign;
          }
          grid.push_back(b.vertex(pos, n, 0));
        }
      const size_t nv = vs.size();
      for (size_t i = 0; i + 1 < us.size(); ++i)
        for (size_t j = 0; j + 1 < nv; ++j)
          b.quad(grid[i * nv + j], grid[(i + 1) * nv + j], grid[(i + 1) * nv + j + 1], grid[i * nv + j + 1]);
    }
  }
}

// A surface of revolution. The profile runs (radius, height along the axis) with one accent
// per segment; each segment becomes a ring strip with its own normal across the profile (so
// profile corners stay sharp) that is smooth around the axis.
struct ProfilePoint {
  float radius, along, accent;
};

void buildLathe(Builder& b, const std::vector<ProfilePoint>& profile, int axis, int segments, Vec3 scale) {
  auto place = [&](float r, float a, float phi) {
    const float c = std::cos(phi), s = std::sin(phi);
    return axis == 1 ? Vec3(r * c, a, r * s) : Vec3(a, r * c, r * s);
  };
  for (size_t i = 0; i + 1 < profile.size(); ++i) {
    const ProfilePoint p0 = profile[i], p1 = profile[i + 1];
    const float tr = p1.radius - p0.radius, ta = p1.along - p0.along;
    if (std::abs(tr) + std::abs(ta) < 1e-7f) continue;
    // Normal in the (radius, along) plane, to the right of the profile's direction: every
    // profile here runs so that this is the outside.
    float nr = ta, na = -tr;
    const float len = std::sqrt(nr * nr + na * na);
    nr /= len, na /= len;
    std::vector<uint32_t> ring0, ring1;
    for (int k = 0; k <= segments; ++k) {
      const float phi = 2 * kPi * k / segments;
      Vec3 n = place(nr, na, phi) / scale;  // normals of a scaled shape scale inversely
      n = glm::normalize(n);
      ring0.push_back(b.vertex(place(p0.radius, p0.along, phi) * scale, n, p0.accent));
      ring1.push_back(b.vertex(place(p1.radius, p1.along, phi) * scale, n, p0.accent));
    }
    for (int k = 0; k < segments; ++k) b.quad(ring0[k], ring0[k + 1], ring1[k + 1], ring1[k]);
  }
}

void buildSphere(Builder& b, Vec3 half, int rings, int segments) {
  std::vector<uint32_t> idx;
  for (int i = 0; i <= rings; ++i) {
    const float theta = kPi * i / rings;
    for (int k = 0; k <= segments; ++k) {
      const float phi = 2 * kPi * k / segments;
      const Vec3 unit(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
      idx.push_back(b.vertex(unit * half, glm::normalize(unit / half), 0));
    }
  }
  const int row = segments + 1;
  for (int i = 0; i < rings; ++i)
    for (int k = 0; k < segments; ++k)
      b.quad(idx[i * row + k], idx[i * row + k + 1], idx[(i + 1) * row + k + 1], idx[(i + 1) * row + k]);
}

void buildWheel(Builder& b, float halfWidth, float radius, int segments) {
  // Profile from the centre of the outer face across the tyre to the centre of the inner one.
  // The rim and hub are recessed into the tyre the way a real wheel's are.
  const float R = radius, W = halfWidth;
  const std::vector<ProfilePoint> side = {
      {0.00f * R, -0.62f * W, 1}, {0.20f * R, -0.66f * W, 1}, {0.26f * R, -0.48f * W, 1},
      {0.56f * R, -0.55f * W, 1}, {0.62f * R, -0.86f * W, 1}, {0.66f * R, -1.00f * W, 0},
      {0.90f * R, -1.00f * W, 0}, {0.97f * R, -0.92f * W, 0}, {1.00f * R, -0.74f * W, 0},
  };
  std::vector<ProfilePoint> profile = side;
  for (auto it = side.rbegin(); it != side.rend(); ++it) profile.push_back({it->radius, -it->along, it->accent});
  // The mirrored half starts at the tread: give the tread segment the tyre colour.
  for (size_t i = side.size() - 1; i < profile.size() - 1; ++i) profile[i].accent = profile[i + 1].accent;
  buildLathe(b, profile, 0, segments, Vec3(1));
}

// The right-angled prism of MeshKind::Wedge: flat-shaded, five faces.
void buildWedge(Builder& b, Vec3 h) {
  const Vec3 back0(-h.x, -h.y, -h.z), front0(-h.x, -h.y, h.z), top0(-h.x, h.y, -h.z);
  const Vec3 dx(2 * h.x, 0, 0);
  auto face = [&](Vec3 n, std::initializer_list<Vec3> corners) {
    std::vector<uint32_t> id;
    for (const Vec3& c : corners) id.push_back(b.vertex(c, n, 0));
    if (id.size() == 3) b.triangle(id[0], id[1], id[2]);
    else b.quad(id[0], id[1], id[2], id[3]);
  };
  face({-1, 0, 0}, {back0, front0, top0});
  face({1, 0, 0}, {back0 + dx, front0 + dx, top0 + dx});
  face({0, -1, 0}, {back0, back0 + dx, front0 + dx, front0});
  face({0, 0, -1}, {back0, top0, top0 + dx, back0 + dx});
  // The slope: its normal leans forward by the box's proportions.
  face(glm::normalize(Vec3(0, 2 * h.z, 2 * h.y)), {top0, front0, front0 + dx, top0 + dx});
}

}  // namespace

const char* meshKindName(MeshKind kind) {
  switch (kind) {
    case MeshKind::Box: return "Box";
    case MeshKind::RoundedBox: return "RoundedBox";
    case MeshKind::Cylinder: return "Cylinder";
    case MeshKind::Cone: return "Cone";
    case MeshKind::Sphere: return "Sphere";
    case MeshKind::Plane: return "Plane";
    case MeshKind::Wheel: return "Wheel";
    case MeshKind::Wedge: return "Wedge";
    case MeshKind::Custom: return "Custom";
  }
  return "?";
}

MeshShapeKey MeshShapeKey::of(const MeshShape& s) {
  auto mm = [](float v) { return static_cast<int>(std::lround(v * 1000.0f)); };
  return {static_cast<int>(s.kind), mm(s.size.x), mm(s.size.y), mm(s.size.z),
          s.kind == MeshKind::Custom ? s.customMesh
          : (s.kind == MeshKind::RoundedBox || s.kind == MeshKind::Cone) ? mm(s.roundness)
                                                                         : 0};
}

int roundedArcSteps(float radiusMetres) { return radiusMetres <= 0.1f ? 1 : radiusMetres <= 0.35f ? 2 : 3; }

MeshData buildRoundedBoxTemplate(int arcSteps) {
  MeshData m;
  Builder b(m);
  // A box of half-extent 1 with radius 0.5: every inner corner sits at +-0.5.
  buildRoundedBox(b, Vec3(1), 0.5f, arcSteps);
  for (MeshVertex& v : m.vertices) v.position = glm::round((v.position - v.normal * 0.5f) * 2.0f);
  m.boundsMin = Vec3(-1);
  m.boundsMax = Vec3(1);
  return m;
}

MeshData buildMesh(const MeshShape& shape, MeshDetail detail) {
  MeshData m;
  Builder b(m);
  const Vec3 size = glm::max(shape.size, Vec3(0));
  const Vec3 half = size * 0.5f;
  const bool far = detail == MeshDetail::Far;
  const int round = far ? 12 : 20;  // segments round a lathe (a multiple of 4 reaches the box's sides)
  switch (shape.kind) {
    case MeshKind::Box: buildRoundedBox(b, half, 0, 1); break;
    case MeshKind::RoundedBox:
      buildRoundedBox(b, half, shape.roundness, far ? 1 : roundedArcSteps(shape.roundness));
      break;
    case MeshKind::Cylinder:
      buildLathe(b, {{0, -0.5f, 0}, {1, -0.5f, 0}, {1, 0.5f, 0}, {0, 0.5f, 0}}, 1, round, Vec3(half.x, size.y, half.z));
      break;
    case MeshKind::Cone: {
      const float top = std::clamp(shape.roundness, 0.0f, 1.0f);
      buildLathe(b, {{0, -0.5f, 0}, {1, -0.5f, 0}, {top, 0.5f, 0}, {0, 0.5f, 0}}, 1, round, Vec3(half.x, size.y, half.z));
      break;
    }
    case MeshKind::Sphere: buildSphere(b, half, far ? 6 : 10, far ? 12 : 16); break;
    case MeshKind::Plane: {
      const Vec3 n(0, 1, 0);
      const uint32_t a = b.vertex({-half.x, 0, -half.z}, n, 0), c = b.vertex({half.x, 0, -half.z}, n, 0);
      const uint32_t d = b.vertex({half.x, 0, half.z}, n, 0), e = b.vertex({-half.x, 0, half.z}, n, 0);
      b.quad(a, c, d, e);
      break;
    }
    case MeshKind::Wheel: buildWheel(b, half.x, half.y, round); break;
    case MeshKind::Wedge: buildWedge(b, half); break;
    case MeshKind::Custom:
      if (const MeshData* c = customMesh(shape.customMesh)) appendMesh(m, *c, glm::scale(Mat4(1), size));
      break;
  }
  if (!m.vertices.empty()) {
    m.boundsMin = m.boundsMax = m.vertices[0].position;
    for (const auto& v : m.vertices) {
      m.boundsMin = glm::min(m.boundsMin, v.position);
      m.boundsMax = glm::max(m.boundsMax, v.position);
    }
  }
  return m;
}

}  // namespace engine

namespace engine {
namespace {

struct CustomMeshes {
  std::mutex mutex;
  std::deque<MeshData> meshes;  // a deque keeps the addresses handed out
  std::unordered_map<int, CustomMeshFarVersion> far;
};
CustomMeshes& customMeshes() {
  static CustomMeshes c;
  return c;
}

}  // namespace

void appendMesh(MeshData& into, const MeshData& part, const Mat4& transform, float accent) {
  const auto base = static_cast<uint32_t>(into.vertices.size());
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  // A mirroring transform turns the winding round; keep triangles counter-clockwise outside.
  const bool mirrored = glm::determinant(glm::mat3(transform)) < 0;
  for (const MeshVertex& v : part.vertices) {
    MeshVertex out = v;
    out.position = Vec3(transform * Vec4(v.position, 1));
    const Vec3 n = normalMatrix * v.normal;
    out.normal = glm::dot(n, n) > 0 ? glm::normalize(n) : v.normal;
    if (accent >= 0) out.accent = accent;
    into.vertices.push_back(out);
  }
  for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
    const uint32_t a = part.indices[i] + base, b = part.indices[i + 1] + base, c = part.indices[i + 2] + base;
    if (mirrored) {
      into.indices.insert(into.indices.end(), {a, c, b});
    } else {
      into.indices.insert(into.indices.end(), {a, b, c});
    }
  }
  if (into.vertices.size() > base) {
    if (base == 0) into.boundsMin = into.boundsMax = into.vertices[0].position;
    for (size_t i = base; i < into.vertices.size(); ++i) {
      const MeshVertex& v = into.vertices[i];
      into.boundsMin = glm::min(into.boundsMin, v.position);
      into.boundsMax = glm::max(into.boundsMax, v.position);
    }
  }
}

int registerCustomMesh(MeshData data) {
  if (data.vertices.empty() || data.indices.size() < 3) return 0;
  for (uint32_t i : data.indices)
    if (i >= data.vertices.size()) return 0;
  data.indices.resize(data.indices.size() / 3 * 3);
  data.boundsMin = data.boundsMax = data.vertices[0].position;
  for (const MeshVertex& v : data.vertices) {
    data.boundsMin = glm::min(data.boundsMin, v.position);
    data.boundsMax = glm::max(data.boundsMax, v.position);
  }
  CustomMeshes& c = customMeshes();
  std::lock_guard lock(c.mutex);
  c.meshes.push_back(std::move(data));
  return static_cast<int>(c.meshes.size());
}

const MeshData* customMesh(int id) {
  CustomMeshes& c = customMeshes();
  std::lock_guard lock(c.mutex);
  if (id < 1 || id > static_cast<int>(c.meshes.size())) return nullptr;
  return &c.meshes[static_cast<size_t>(id - 1)];
}

bool setCustomMeshFarVersion(int id, int farId, float fromMetres) {
  CustomMeshes& c = customMeshes();
  std::lock_guard lock(c.mutex);
  const int count = static_cast<int>(c.meshes.size());
  if (id < 1 || id > count || farId < 1 || farId > count || farId == id) return false;
  if (!std::isfinite(fromMetres) || fromMetres <= 0) return false;
  c.far[id] = {farId, fromMetres};
  return true;
}

CustomMeshFarVersion customMeshFarVersion(int id) {
  CustomMeshes& c = customMeshes();
  std::lock_guard lock(c.mutex);
  const auto it = c.far.find(id);
  return it == c.far.end() ? CustomMeshFarVersion{} : it->second;
}

}  // namespace engine
