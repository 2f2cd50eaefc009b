/*
 * Rotation, angle and interpolation helpers over glm that speak degrees outside and radians
 * inside. Euler and ToEuler share one rotation order, Y * X * Z, so they must change together.
 * Clamp01 bounds the parameter of Lerp, InverseLerp and Slerp, while MoveTowards and RotateTowards
 * bound the size of a step.
 */
#include "core/Math.h"

#include <algorithm>
#include <cmath>

namespace eng {

Quat Euler(const Vec3& d) {
  Quat qx = glm::angleAxis(d.x * kDeg2Rad, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(d.y * kDeg2Rad, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(d.z * kDeg2Rad, Vec3(0, 0, 1));
  // The rightmost factor acts first: a vector is turned about Z, then X, then Y.
  return glm::normalize(qy * qx * qz);
}

static float Wrap360(float deg) {
  float r = std::fmod(deg, 360.f);
  // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270.
  if (r < 0) r += 360.f;
  // Results within 1e-4 of a full turn snap to 0, so rounding noise such as -0.00001 does not read
  // as 360.
  if (r >= 360.f - 1e-4f) r = 0.f;
  return r;
}

Vec3 ToEuler(const Quat& q) {
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]; rotation matrix is Ry * Rx * Rz.
  float m12 = m[2][1];
  // Rounding can push the element just past 1, where asin would give NaN.
  float x = std::asin(std::clamp(-m12, -1.f, 1.f));
  float y, z;
  // With x near 90 or -90 degrees the Y and Z turns share one axis and cannot be told apart, so
  // the other branch gives the whole turn to y and leaves z at 0.
  if (std::fabs(m12) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.f;
  }
  return Vec3(Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg));
}

Quat AngleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(degrees * kDeg2Rad, Normalized(axis));
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = Normalized(forward);
  if (glm::length(f) < 1e-6f) return QuatIdentity();
  Vec3 u = up;
  // An up vector parallel to f would make the cross product zero and its normalization NaN, so
  // another axis stands in.
  if (std::fabs(glm::dot(f, Normalized(u))) > 0.9999f) u = std::fabs(f.y) < 0.9f ? vec3::up : vec3::forward;
  Vec3 r = glm::normalize(glm::cross(u, f));
  Vec3 nu = glm::cross(f, r);
  glm::mat3 m(r, nu, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, hence the absolute value; the cap keeps acos in its domain.
  float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.f);
  return d > 1.f - 1e-6f ? 0.f : 2.f * std::acos(d) * kRad2Deg;
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle <= 0.f) return to;
  return glm::slerp(from, to, std::min(1.f, maxDegrees / angle));
}

float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }

float WrapAngle(float degrees) {
  float r = std::fmod(degrees, 360.f);
  // The result lies in (-180, 180]: 190 becomes -170, and -180 becomes 180.
  if (r <= -180.f) r += 360.f;
  if (r > 180.f) r -= 360.f;
  return r;
}

float DeltaAngle(float current, float target) { return WrapAngle(target - current); }

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  Vec3 d = target - current;
  float len = glm::length(d);
  // The second test prevents a division by zero when the points coincide and maxDelta is negative.
  if (len <= maxDelta || len < 1e-9f) return target;
  return current + d / len * maxDelta;
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }
float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
float Magnitude(const Vec3& v) { return glm::length(v); }
Vec3 Normalized(const Vec3& v) {
  float len = glm::length(v);
  return len < 1e-9f ? Vec3(0.f) : v / len;
}
bool Approximately(float a, float b, float eps) { return std::fabs(a - b) <= eps; }

}  // namespace eng
