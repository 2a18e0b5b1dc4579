/*
 * Builds the view and projection matrices and converts points between world and screen. The
 * matrices are computed afresh from the Transform and the public fields at each call, so nothing
 * needs refreshing after a change. Going to the screen uses both matrices; coming back works from
 * the field of view and the camera's axes, without inverting a matrix.
 */
#include "platform/engine/Camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Transform.h"

namespace crumble {

Mat4 Camera::ProjectionMatrix(float aspect) const noexcept {
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

Mat4 Camera::ViewMatrix() const noexcept {
  const Transform& t = transform();
  const Vec3 eye = t.position();
  const Vec3 r = t.right(), u = t.up(), f = t.forward();
  // Rows right, up, -forward: view x is screen right, view y is up, and the camera looks down -z.
  Mat4 view(1.0f);
  // GLM indexes the column first, so view[i][0] walks along the top row.
  for (int i = 0; i < 3; ++i) {
    view[i][0] = r[i];
    view[i][1] = u[i];
    view[i][2] = -f[i];
  }
  // Moves the eye to the view origin; the third sign is positive because that row holds -forward.
  view[3][0] = -glm::dot(r, eye);
  view[3][1] = -glm::dot(u, eye);
  view[3][2] = glm::dot(f, eye);
  return view;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, Vec2 screenSize) const noexcept {
  const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
  const Vec4 clip = ProjectionMatrix(aspect) * ViewMatrix() * Vec4(world, 1.0f);
  const float depth = glm::dot(world - transform().position(), transform().forward());
  // A point in the camera's own plane has no projection, so the screen's centre stands in and the
  // division by zero is avoided.
  if (clip.w == 0.0f) return {screenSize * 0.5f, depth};
  const Vec2 ndc = Vec2(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * screenSize.x, (0.5f - ndc.y * 0.5f) * screenSize.y, depth};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen, Vec2 screenSize) const noexcept {
  const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
  const Vec2 ndc = screenSize.x > 0 && screenSize.y > 0
                       ? Vec2(screen.x / screenSize.x * 2.0f - 1.0f, 1.0f - screen.y / screenSize.y * 2.0f)
                       : Vec2(0.0f);
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  const Transform& t = transform();
  // With a 60 degree field, z = 10 and y = 0, ndc.y is 1 and the point lies about 5.77 up.
  return t.position() + t.forward() * screen.z + t.right() * (ndc.x * tanHalf * aspect * screen.z) +
         t.up() * (ndc.y * tanHalf * screen.z);
}

}  // namespace crumble
