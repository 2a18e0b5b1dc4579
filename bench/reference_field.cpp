// The yardstick for the game's frame rate: the hexagon arena's floor drawn as plainly and as fast
// as a developer would draw it, with nothing else. Every tile a round starts with (data/arenas/hex.json,
// read by the game's own reader, placed by the game's own layout), the tile template's mesh built by
// the runtime's mesh builder and drawn over shared corners like the game's, one instanced draw call,
// a flat sun-and-ambient shader, the depth test and back faces culled, seen from where the camera
// stands when play begins (the player's spawn plus the camera's offset, looking back along it, at the
// field of view the countdown's intro has widened it to), cleared to the camera's background colour.
// No vsync.
//
//   build/default/bench/bench_reference_field [--frames N] [--size WxH] [--data-dir DIR]
// Draws N frames (600 by default) in a W×H window (540x960) and prints `fps=<frames per second>`,
// timed from the first frame's start to the last swap. bench_frames sets the game's rate against it.
#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "content/DataReader.h"
#include "content/GameData.h"
#include "content/Looks.h"
#include "game/core/GameManager.h"
#include "platform/desktop/GlObjects.h"
#include "platform/desktop/MeshBuilder.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace {

using namespace crumble;

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aTint;
layout(location = 3) in vec3 iOffset;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec3 uSunDir;
uniform vec3 uColor;
flat out vec3 vColor;
void main() {
  vec3 n = normalize(mat3(uModel) * aNormal);
  float light = 0.45 + 0.55 * max(dot(n, uSunDir), 0.0);
  vColor = uColor * aTint * light;
  gl_Position = uViewProj * vec4(mat3(uModel) * aPos + iOffset, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
flat in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

struct Args {
  long frames = 600;
  int width = 540, height = 960;
  std::filesystem::path dataDir = CRUMBLE_SOURCE_DATA_DIR;
};

bool Parse(int argc, char** argv, Args& a) {
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--frames") == 0) {
      a.frames = std::atol(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--size") == 0) {
      if (std::sscanf(argv[i + 1], "%dx%d", &a.width, &a.height) != 2) return false;
    } else if (std::strcmp(argv[i], "--data-dir") == 0) {
      a.dataDir = argv[i + 1];
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && a.frames > 0 && a.width >= 64 && a.height >= 64;
}

// The floor's instanced draw: the tile mesh over shared corners and one offset per tile.
struct Field {
  desktop::GlProgram program;
  GLuint vao = 0, buffers[3] = {0, 0, 0};
  GLsizei indexCount = 0, tiles = 0;
  Mat4 model{1.0f};  // the tile object's turn and scale, the same for every tile
  Mat4 viewProj{1.0f};
  Vec3 color{1.0f}, background{0.0f};
};

Field MakeField(const content::ArenaData& arena, const content::TuningData& tuning, float aspect) {
  Field f;
  // The tile template's own mesh (before the randomiser picks a bevel variant).
  const content::ArenaLooks looks = content::MakeArenaLooks(arena);
  const desktop::SharedMesh mesh =
      desktop::ShareCorners(desktop::BuildMesh(*looks.tileVariants.front()).vertices);
  std::vector<GLushort> indices(mesh.indices.begin(), mesh.indices.end());
  f.indexCount = static_cast<GLsizei>(indices.size());

  std::vector<Vec3> offsets;
  for (std::size_t layer = 0; layer < arena.layers.size(); ++layer)
    for (const Vec2 p : content::LayerTilePositions(arena, layer))
      offsets.emplace_back(p.x, arena.layers[layer].top, p.y);
  f.tiles = static_cast<GLsizei>(offsets.size());

  // The tile object's placement and the round camera's, by the runtime's own transforms.
  World world;
  Transform& tile = world.CreateObject("tile").transform();
  tile.SetRotation(QuatFromEulerDegrees(Vec3(-90.0f, 0.0f, 0.0f)));
  tile.SetLocalScale(Vec3(arena.modelScale));
  f.model = tile.localToWorld();
  GameObject& eye = world.CreateObject("camera");
  eye.transform().SetPosition(arena.playerSpawn + tuning.cameraOffset);
  eye.transform().SetRotation(LookRotation(-tuning.cameraOffset, kWorldUp));
  auto& camera = eye.AddComponent<Camera>();
  camera.fieldOfView = GameManager::kIntroFieldOfView;
  f.viewProj = camera.ProjectionMatrix(aspect) * camera.ViewMatrix();
  f.color = Vec3(arena.yellow);
  f.background = Vec3(tuning.background);

  f.program = desktop::MakeProgram("reference", kVertex, kFragment);
  glGenVertexArrays(1, &f.vao);
  glGenBuffers(3, f.buffers);
  glBindVertexArray(f.vao);
  glBindBuffer(GL_ARRAY_BUFFER, f.buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(desktop::MeshVertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  constexpr auto kStride = static_cast<GLsizei>(sizeof(desktop::MeshVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(offsetof(desktop::MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(offsetof(desktop::MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(offsetof(desktop::MeshVertex, tint)));
  glBindBuffer(GL_ARRAY_BUFFER, f.buffers[1]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(offsets.size() * sizeof(Vec3)), offsets.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
  glVertexAttribDivisor(3, 1);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, f.buffers[2]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
               indices.data(), GL_STATIC_DRAW);

  glUseProgram(f.program.id());
  glUniformMatrix4fv(glGetUniformLocation(f.program.id(), "uModel"), 1, GL_FALSE, &f.model[0][0]);
  glUniformMatrix4fv(glGetUniformLocation(f.program.id(), "uViewProj"), 1, GL_FALSE, &f.viewProj[0][0]);
  const Vec3 sun = glm::normalize(Vec3(0.35f, 0.85f, -0.4f));
  glUniform3fv(glGetUniformLocation(f.program.id(), "uSunDir"), 1, &sun[0]);
  glUniform3fv(glGetUniformLocation(f.program.id(), "uColor"), 1, &f.color[0]);
  glProvokingVertex(GL_LAST_VERTEX_CONVENTION);  // shared corners: each face's light is its last corner's
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);  // the left-handed world reaches the screen mirrored (Camera.h)
  glClearColor(f.background.x, f.background.y, f.background.z, 1.0f);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!Parse(argc, argv, args)) {
    std::fprintf(stderr, "usage: bench_reference_field [--frames N] [--size WxH] [--data-dir DIR]\n");
    return 2;
  }
  content::ArenaData arena;
  content::TuningData tuning;
  try {
    arena = content::LoadArena(args.dataDir, "hex");
    tuning = content::LoadTuning(args.dataDir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "reference: %s\n", e.what());
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "reference: cannot start SDL video: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window =
      SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, args.width, args.height,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "reference: no window or GL 3.3 context: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_GL_SetSwapInterval(0);
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  {  // the field's program goes while its context is still there
    const Field field = MakeField(arena, tuning, static_cast<float>(width) / static_cast<float>(height));
    glViewport(0, 0, width, height);

    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < args.frames; ++i) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
      }
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glDrawElementsInstanced(GL_TRIANGLES, field.indexCount, GL_UNSIGNED_SHORT, nullptr, field.tiles);
      SDL_GL_SwapWindow(window);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("fps=%.1f\n", seconds > 0 ? static_cast<double>(args.frames) / seconds : 0.0);
    std::fprintf(stderr, "reference: %d tiles, %d triangles each\n", field.tiles, field.indexCount / 3);
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
