#include "platform/desktop/Screenshot.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <vector>

#include "platform/engine/Log.h"

namespace crumble::desktop {

bool WriteScreenshot(const std::string& path, int width, int height) {
  if (width <= 0 || height <= 0) {
    Warn("desktop: screenshot of an empty window not written: " + path);
    return false;
  }
  const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  std::vector<unsigned char> pixels(w * h * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  std::vector<unsigned char> flipped(pixels.size());
  for (std::size_t y = 0; y < h; ++y)
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * w * 3), w * 3,
                flipped.begin() + static_cast<std::ptrdiff_t>(y * w * 3));
  if (!stbi_write_png(path.c_str(), width, height, 3, flipped.data(), width * 3)) {
    Warn("desktop: cannot write the screenshot " + path);
    return false;
  }
  return true;
}

}  // namespace crumble::desktop
