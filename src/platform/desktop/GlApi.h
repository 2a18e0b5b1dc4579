// GlApi: the OpenGL entry points of the front end. On the desktop libepoxy loads OpenGL 3.3 core;
// in the browser they are WebGL2's, that is OpenGL ES 3.0.
//
// The two differ in what the renderers use here and there: shaders are written once as GLSL 330 core
// and given an ES 3.0 header in the browser (MakeProgram); ES has no texture swizzle, no base-vertex
// draws, no provoking-vertex choice (flat shading takes the last vertex, as the renderers ask on the
// desktop) and no multi-draw; the places that use them say what they do without.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
