// Screenshot: writes what the current GL framebuffer shows as a PNG file.
// Reads the back buffer of `width` × `height` pixels (call before swapping), flips it to the file's
// top-down order and drops alpha. Returns false, logging why, when the file cannot be written.
#pragma once

#include <string>

namespace crumble::desktop {

[[nodiscard]] bool WriteScreenshot(const std::string& path, int width, int height);

}  // namespace crumble::desktop
