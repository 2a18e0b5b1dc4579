/*
 * Copies the GL back buffer into memory, turns its rows over, and has stb encode them as PNG
 * through a callback that appends each chunk to an open file. The GL context must be current and
 * the frame not yet swapped. Failures of the encoder, a write, the flush or the close meet in one
 * check, which logs, deletes the partial regular file and returns false.
 */
#include "platform/desktop/Screenshot.h"

#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/desktop/GlApi.h"
#include "platform/engine/Log.h"

namespace crumble::desktop {

bool WriteScreenshot(const std::string& path, int width, int height) {
  if (width <= 0 || height <= 0) {
    Warn("desktop: screenshot of an empty window not written: " + path);
    return false;
  }
  const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  std::vector<unsigned char> pixels(w * h * 3);
  // RGB rows are read tightly packed. With GL's default alignment of 4, a row of 5 pixels (15
  // bytes) would be padded to 16 and the read would overrun the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  std::vector<unsigned char> flipped(pixels.size());
  // GL hands over the bottom row first: with h = 3, file row 0 is copied from GL row 2.
  for (std::size_t y = 0; y < h; ++y)
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * w * 3), w * 3,
                flipped.begin() + static_cast<std::ptrdiff_t>(y * w * 3));
  // Written through our own FILE so that a short write (a full disk) and a failed close are caught:
  // a truncated PNG is not a screenshot.
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    Warn("desktop: cannot write the screenshot " + path + ": " + std::strerror(errno));
    return false;
  }
  struct Sink {
    std::FILE* file;
    bool ok = true;
  } sink{file};
  const auto write = [](void* context, void* data, int size) {
    auto* s = static_cast<Sink*>(context);
    if (s->ok &&
        std::fwrite(data, 1, static_cast<std::size_t>(size), s->file) != static_cast<std::size_t>(size))
      s->ok = false;
  };
  const bool encoded = stbi_write_png_to_func(write, &sink, width, height, 3, flipped.data(), width * 3) != 0;
  const bool flushed = std::fflush(file) == 0;
  // Saved before fclose, which may change errno.
  const int error = errno;
  const bool closed = std::fclose(file) == 0;
  if (!encoded || !sink.ok || !flushed || !closed) {
    Warn("desktop: cannot write the screenshot " + path + ": " + std::strerror(error));
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);  // never /dev/full
    return false;
  }
  return true;
}

}  // namespace crumble::desktop
