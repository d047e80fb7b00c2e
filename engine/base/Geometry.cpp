/*
 * Builds, combines and inverts 2D transforms and finds the bounds of transformed rectangles.
 */
#include "engine/base/Geometry.h"

#include <algorithm>

namespace engine {

AffineTransform AffineTransform::rotationClockwise(double degrees) {
  const double r = degrees * M_PI / 180.0;
  const double s = std::sin(r), co = std::cos(r);
  // For 90 degrees this is a = 0, b = -1, so the point (1, 0) goes to (0, -1): from right to down.
  return {co, -s, s, co, 0, 0};
}

AffineTransform AffineTransform::operator*(const AffineTransform& f) const {
  return {a * f.a + c * f.b,           b * f.a + d * f.b,           a * f.c + c * f.d,
          b * f.c + d * f.d,           a * f.tx + c * f.ty + tx,    b * f.tx + d * f.ty + ty};
}

AffineTransform AffineTransform::inverted() const {
  const double det = a * d - b * c;
  // A flattening transform such as scale(0, 1) has no inverse; the result sends every point to
  // (-tx, -ty) and avoids dividing by zero.
  if (det == 0) return {0, 0, 0, 0, -tx, -ty};
  const double id = 1.0 / det;
  return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
}

Rect AffineTransform::applyToRect(const Rect& r) const {
  // After a rotation any corner can be the outermost, so all four are transformed.
  double xs[4], ys[4];
  apply(r.getMinX(), r.getMinY(), xs[0], ys[0]);
  apply(r.getMaxX(), r.getMinY(), xs[1], ys[1]);
  apply(r.getMinX(), r.getMaxY(), xs[2], ys[2]);
  apply(r.getMaxX(), r.getMaxY(), xs[3], ys[3]);
  const double minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
  const double minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
  return Rect(static_cast<float>(minX), static_cast<float>(minY), static_cast<float>(maxX - minX),
              static_cast<float>(maxY - minY));
}

}  // namespace engine
