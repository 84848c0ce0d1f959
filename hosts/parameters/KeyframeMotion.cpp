#include "hosts/parameters/KeyframeMotion.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "settings/ParameterTable.h"

namespace corvantix::hosts {

namespace {

const DescriptorValue* valueOf(const Descriptor& descriptor, PiKey key) {
  for (const DescriptorValue& value : descriptor)
    if (value.key == key) return &value;
  return nullptr;
}

double numberOf(const DescriptorValue& value) {
  return value.type == kPiTypeFloat ? value.number : double(value.integer);
}

void putNumber(Descriptor& descriptor, const DescriptorValue& like, double number) {
  DescriptorValue value = like;
  if (value.type == kPiTypeFloat)
    value.number = number;
  else
    value.integer = int32_t(std::clamp(std::round(number), -2147483648.0, 2147483647.0));
  putDescriptorValue(descriptor, value);
}

using Vector3 = std::array<double, 3>;

double dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A pad's x and y on the hemisphere facing the viewer, as the pad shows them.
Vector3 onSphere(double x, double y) {
  Vector3 v{x, y, std::sqrt(std::max(0.0, 1 - x * x - y * y))};
  const double length = std::sqrt(dot(v, v));
  if (length == 0) return {0, 0, 1};
  for (double& c : v) c /= length;
  return v;
}

Vector3 slerp(const Vector3& a, const Vector3& b, double t) {
  const double cosine = std::clamp(dot(a, b), -1.0, 1.0);
  // Opposite points on the rim: the way over the pole.
  if (cosine < -0.9999) {
    const Vector3 pole{0, 0, 1};
    return t < 0.5 ? slerp(a, pole, 2 * t) : slerp(pole, b, 2 * t - 1);
  }
  const double angle = std::acos(cosine);
  if (angle < 1e-9) return a;
  const double wa = std::sin((1 - t) * angle) / std::sin(angle), wb = std::sin(t * angle) / std::sin(angle);
  return {wa * a[0] + wb * b[0], wa * a[1] + wb * b[1], wa * a[2] + wb * b[2]};
}

// The slope of the centre's path at a keyframe, per frame: toward the neighbours on both sides,
// so the curve passes through every keyframe without a kink; at the ends toward the one neighbour.
double slopeAt(const std::vector<Keyframe>& keyframes, size_t index, PiKey key) {
  const size_t before = index == 0 ? 0 : index - 1, after = std::min(index + 1, keyframes.size() - 1);
  const DescriptorValue *from = valueOf(keyframes[before].values, key), *to = valueOf(keyframes[after].values, key);
  if (!from || !to) return 0;
  return (numberOf(*to) - numberOf(*from)) / double(keyframes[after].frame - keyframes[before].frame);
}

// The cubic Hermite curve over the segment; with two keyframes the slopes are the segment's own,
// and the curve is the straight line.
double centreAt(const std::vector<Keyframe>& keyframes, size_t segment, PiKey key, double a, double b, double s) {
  const double span = double(keyframes[segment + 1].frame - keyframes[segment].frame);
  const double ma = slopeAt(keyframes, segment, key) * span, mb = slopeAt(keyframes, segment + 1, key) * span;
  const double s2 = s * s, s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * a + (s3 - 2 * s2 + s) * ma + (-2 * s3 + 3 * s2) * b + (s3 - s2) * mb;
}

// The parameters that move in pairs (a pad's x and y, the centre's x and y) come one after the
// other in the catalog; the first of each pair is returned with its partner.
const CatalogParameter* partnerOf(const ParameterCatalog& catalog, size_t index) {
  const Motion motion = motionOf(catalog.parameters[index]);
  size_t place = 0;
  for (size_t i = 0; i < index; ++i) place += motionOf(catalog.parameters[i]) == motion;
  if (place % 2 != 0) return nullptr;
  for (size_t i = index + 1; i < catalog.parameters.size(); ++i)
    if (motionOf(catalog.parameters[i]) == motion) return &catalog.parameters[i];
  return nullptr;
}

}  // namespace

Motion motionOf(const CatalogParameter& parameter) {
  if (parameter.valueType != kPiTypeInteger && parameter.valueType != kPiTypeFloat) return Motion::held;
  // One seed gives every feature: a seed between two others would give a different sun.
  if (parameter.key == settingsParameter(&SettingsRecord::randomSeed).key) return Motion::held;
  for (const SettingsParameter& row : kSettingsParameters) {
    if (row.key != parameter.key) continue;
    switch (row.type) {
      case ParameterType::direction: return Motion::direction;
      case ParameterType::centre: return Motion::centre;
      case ParameterType::colour:
      case ParameterType::integer: return Motion::linear;
      case ParameterType::flag:
      case ParameterType::sunType:
      case ParameterType::glue: return Motion::held;
    }
  }
  return Motion::linear;
}

double eased(Easing easing, double t) {
  switch (easing) {
    case Easing::linear: return t;
    case Easing::in: return t * t;
    case Easing::out: return 1 - (1 - t) * (1 - t);
    case Easing::inOut: return t * t * (3 - 2 * t);
  }
  return t;
}

Descriptor valuesAtFrame(const ParameterCatalog& catalog, const std::vector<Keyframe>& keyframes, int32_t frame,
                         Easing easing) {
  if (keyframes.empty()) return catalog.defaults;
  if (frame <= keyframes.front().frame) return keyframes.front().values;
  if (frame >= keyframes.back().frame) return keyframes.back().values;
  size_t segment = 0;
  while (keyframes[segment + 1].frame <= frame) ++segment;
  const Keyframe &from = keyframes[segment], &to = keyframes[segment + 1];
  if (frame == from.frame) return from.values;
  const double s = eased(easing, double(frame - from.frame) / double(to.frame - from.frame));

  Descriptor values = from.values;
  for (size_t index = 0; index < catalog.parameters.size(); ++index) {
    const CatalogParameter& parameter = catalog.parameters[index];
    const Motion motion = motionOf(parameter);
    const DescriptorValue *a = valueOf(from.values, parameter.key), *b = valueOf(to.values, parameter.key);
    if (motion == Motion::held || !a || !b || a->type != b->type) continue;
    if (motion == Motion::linear) {
      putNumber(values, *a, numberOf(*a) + (numberOf(*b) - numberOf(*a)) * s);
      continue;
    }
    const CatalogParameter* partner = partnerOf(catalog, index);
    if (!partner) continue;
    const DescriptorValue *a2 = valueOf(from.values, partner->key), *b2 = valueOf(to.values, partner->key);
    if (!a2 || !b2 || a2->type != b2->type) continue;
    if (motion == Motion::centre) {
      putNumber(values, *a, centreAt(keyframes, segment, parameter.key, numberOf(*a), numberOf(*b), s));
      putNumber(values, *a2, centreAt(keyframes, segment, partner->key, numberOf(*a2), numberOf(*b2), s));
    } else {
      const Vector3 v = slerp(onSphere(numberOf(*a), numberOf(*a2)), onSphere(numberOf(*b), numberOf(*b2)), s);
      putNumber(values, *a, v[0]);
      putNumber(values, *a2, v[1]);
    }
  }
  return values;
}

}  // namespace corvantix::hosts
