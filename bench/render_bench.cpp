// Offscreen frames at 256 x 256 through the scene renderer: a 2M-triangle mesh, a 10M-point
// cloud and a drawing of 100k line nodes, with and without the first upload. The bare rows draw
// the same vertices with one hand-written GL call (no traversal, no per-node state), the lower
// bound for a frame; the ratio shows what the scene traversal and per-draw state cost.
// Inputs are generated here. Peak memory (VmHWM) is printed at the end.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/render/detail/egl_context.h"
#include "platform/render/detail/offscreen_framebuffer.h"
#include "platform/render/scene_renderer.h"
#include "platform/scene/material.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace {

using namespace vf;
using scene::Vec3;

constexpr int kSize = 256;

// One context, framebuffer and renderer for every benchmark.
struct Bench {
  // Members are constructed in this order and destroyed in reverse: the context comes first, then
  // it is made current, and only then are the framebuffer and the renderer built, since GL calls
  // need a current context.
  render::detail::EglContext context;
  render::detail::CurrentContext current{context};
  render::detail::OffscreenFramebuffer framebuffer{kSize, kSize, 4};
  render::SceneRenderer renderer;

  // Draws one complete frame. glFinish blocks until the GPU is done; without it the timer would
  // mostly see commands being queued, and the cost of one frame could spill into the next
  // iteration.
  void frame(const scene::Scene& scene, const scene::Node* camera) {
    framebuffer.bindForDrawing();
    render::FrameSettings settings;
    settings.pixelWidth = settings.pixelHeight = kSize;
    renderer.render(scene, camera, settings);
    glFinish();
  }
};

// Created on first use and deliberately left undeleted, so no GL teardown runs among the static
// destructors at exit.
Bench& bench() {
  static Bench* instance = new Bench;
  return *instance;
}

// Aims a camera at the origin from the given position. The position is set before lookAt because
// the viewing direction depends on where the node stands. The farthest camera used here is about
// 2.6 units away, well within the clip range of 0.01 to 100.
std::shared_ptr<scene::Node> cameraNode(const Vec3& position) {
  auto camera = scene::Camera::make();
  camera->zNear = 0.01;
  camera->zFar = 100;
  auto node = scene::Node::make();
  node->setCamera(camera);
  node->setPosition(position);
  node->lookAt({0, 0, 0}, {0, 0, 1}, {0, 0, -1});
  return node;
}

// One set of colours for all the scenes, so the lighting model is the only difference between
// their materials.
std::shared_ptr<scene::Material> material(scene::LightingModel model) {
  auto m = scene::Material::make();
  m->lightingModel = model;
  m->diffuse.contents = Color::rgb(0.76, 0.81, 0.88);
  m->specular.contents = Color::rgb(0.2, 0.24, 0.3);
  m->shininess = 0.18;
  m->isDoubleSided = true;
  return m;
}

// A wavy grid of n x n quads with normals.
std::shared_ptr<scene::Geometry> gridMesh(int n) {
  std::vector<Vec3> positions, normals;
  // Casting the first factor makes the whole product a size_t. For n = 1000 it reserves 1002001
  // vertices.
  positions.reserve(static_cast<std::size_t>(n + 1) * (n + 1));
  for (int y = 0; y <= n; ++y) {
    for (int x = 0; x <= n; ++x) {
      // Both coordinates run from -0.5 to 0.5 whatever n is, so the camera position suits grids of
      // any density.
      const float u = static_cast<float>(x) / n - 0.5f, v = static_cast<float>(y) / n - 0.5f;
      positions.push_back({u, v, 0.05f * std::sin(20 * u) * std::cos(20 * v)});
      normals.push_back(glm::normalize(Vec3(-std::cos(20 * u), std::sin(20 * v), 1)));
    }
  }
  std::vector<std::uint32_t> indices;
  indices.reserve(static_cast<std::size_t>(n) * n * 6);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      // Corner a and its right neighbour b lie on this row, c and d on the next one. With n = 1
      // they are 0, 1, 2 and 3, giving the triangles 0 1 3 and 0 3 2, both counter-clockwise seen
      // from above.
      const auto a = static_cast<std::uint32_t>(y * (n + 1) + x), b = a + 1,
                 c = a + static_cast<std::uint32_t>(n + 1), d = c + 1;
      indices.insert(indices.end(), {a, b, d, a, d, c});
    }
  }
  auto geometry = scene::Geometry::make(
      {scene::GeometrySource::vertices(positions), scene::GeometrySource::normals(normals)},
      {scene::GeometryElement::fromIndices(indices, scene::PrimitiveType::triangles)});
  geometry->materials = {material(scene::LightingModel::blinn)};
  return geometry;
}

// Fills a unit cube around the origin with repeatable pseudo-random points. BM_BarePoints repeats
// the same generator with the same start value to draw the same positions, so the two have to
// change together.
std::shared_ptr<scene::Geometry> pointCloud(std::int64_t count) {
  std::vector<Vec3> positions(static_cast<std::size_t>(count));
  std::vector<scene::Vec4> colors(static_cast<std::size_t>(count));
  std::uint32_t state = 7;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^24 give a value from 0 up to but not including 1; the shift by
    // 0.5 centres it on the origin.
    return static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
  };
  for (std::size_t i = 0; i < positions.size(); ++i) {
    // Braced initialisation evaluates from left to right, so x, y and z take successive numbers in
    // a fixed order.
    positions[i] = {next(), next(), next()};
    // Adding 0.5 brings the position back to the range 0 to 1, so it serves directly as a colour.
    colors[i] = {positions[i] + 0.5f, 1};
  }
  auto geometry = scene::Geometry::make(
      {scene::GeometrySource::vertices(positions), scene::GeometrySource::colors(colors)},
      {scene::GeometryElement::sequentialPoints(count)});
  geometry->materials = {material(scene::LightingModel::constant)};
  return geometry;
}

// Hangs the geometry and one omni light under the root, which gives the mesh and cloud scenes the
// same tiny tree: their frame time is almost free of traversal cost, unlike that of lineDrawing.
std::shared_ptr<scene::Scene> sceneOf(std::shared_ptr<scene::Geometry> geometry) {
  auto scene = scene::Scene::make();
  scene->rootNode()->addChildNode(scene::Node::make(std::move(geometry)));
  auto light = scene::Node::make();
  light->setLight(scene::Light::make(scene::LightType::omni, 900));
  light->setPosition({2, 2, 3});
  scene->rootNode()->addChildNode(light);
  return scene;
}

// Short segments on a grid, as a large drawing's entities are: two vertices per segment.
std::vector<Vec3> segmentEnds(int count) {
  std::vector<Vec3> ends;
  // The smallest square grid that holds all the segments: 100000 gives a square root of 316.2 and
  // so 317 columns. A count of 0 skips the loop and yields an empty list.
  const int side = static_cast<int>(std::ceil(std::sqrt(count)));
  for (int i = 0; i < count; ++i) {
    const float x = static_cast<float>(i % side) / side - 0.5f,
                y = static_cast<float>(i / side) / side - 0.5f;
    ends.push_back({x, y, 0});
    // A segment spans 0.6 by 0.3 of a cell, so it stays clear of its neighbours.
    ends.push_back({x + 0.6f / side, y + 0.3f / side, 0});
  }
  return ends;
}

// One node per segment, sharing one constant material.
std::shared_ptr<scene::Scene> lineDrawing(int count) {
  auto scene = scene::Scene::make();
  auto shared = material(scene::LightingModel::constant);
  const std::vector<Vec3> all = segmentEnds(count);
  // Each geometry holds just its own two vertices, so the same index pair fits them all.
  const std::vector<std::uint32_t> indices = {0, 1};
  for (int i = 0; i < count; ++i) {
    // Segment i owns elements 2i and 2i + 1 of the list, the order in which segmentEnds appends
    // them.
    const std::vector<Vec3> ends(all.begin() + 2 * i, all.begin() + 2 * i + 2);
    auto geometry = scene::Geometry::make(
        {scene::GeometrySource::vertices(ends)},
        {scene::GeometryElement::fromIndices(indices, scene::PrimitiveType::line)});
    geometry->materials = {shared};
    scene->rootNode()->addChildNode(scene::Node::make(geometry));
  }
  return scene;
}

void BM_MeshFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto scene = sceneOf(gridMesh(n));
  auto camera = cameraNode({1, -1, 1});
  bench().frame(*scene, camera.get());  // upload outside the loop
  for (auto _ : state)
    bench().frame(*scene, camera.get());
  // The counter holds the triangles of one iteration, and the library multiplies by the iterations
  // and divides by the time. For n = 1000 that is 2000000 per frame; the 2.0 keeps the product in
  // floating point.
  state.counters["triangles/s"] =
      benchmark::Counter(2.0 * n * n, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_MeshFirstFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto camera = cameraNode({1, -1, 1});
  for (auto _ : state) {
    // A new scene in each iteration means the renderer has not met its geometry before, so the
    // upload falls inside the timing. Building the grid is kept out of it by the pause.
    state.PauseTiming();
    auto scene = sceneOf(gridMesh(n));
    state.ResumeTiming();
    bench().frame(*scene, camera.get());
  }
  state.counters["triangles/s"] =
      benchmark::Counter(2.0 * n * n, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PointCloudFrame(benchmark::State& state) {
  auto scene = sceneOf(pointCloud(state.range(0)));
  auto camera = cameraNode({1.5f, -1.5f, 1.5f});
  // An untimed frame first, so the loop measures drawing alone and not the upload of ten million
  // points.
  bench().frame(*scene, camera.get());
  for (auto _ : state)
    bench().frame(*scene, camera.get());
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LineDrawingFrame(benchmark::State& state) {
  auto scene = lineDrawing(static_cast<int>(state.range(0)));
  auto camera = cameraNode({0, 0, 1});
  bench().frame(*scene, camera.get());
  for (auto _ : state)
    bench().frame(*scene, camera.get());
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

// The bare lower bound: one VBO of the positions drawn with one call and a trivial shader.
void bareDraw(benchmark::State& state, GLenum mode, const std::vector<Vec3>& data) {
  // Called for its side effect: the first call creates the context and makes it current, which the
  // GL calls below need even when this benchmark runs alone.
  bench();
  // The positions go to clip space unchanged, with no camera. Both inputs lie between -0.5 and
  // 0.5, so no vertex is clipped.
  const char* vertexSource =
      "#version 330 core\nlayout(location=0) in vec3 p;\nvoid main(){gl_Position=vec4(p,1);}";
  const char* fragmentSource = "#version 330 core\nout vec4 c;\nvoid main(){c=vec4(1);}";
  const GLuint program = glCreateProgram();
  for (const auto& [stage, source] :
       {std::pair{GL_VERTEX_SHADER, vertexSource}, std::pair{GL_FRAGMENT_SHADER, fragmentSource}}) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    // An attached shader is only marked for deletion here; GL frees it together with the program
    // at the end.
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  const auto vertices = static_cast<GLsizei>(data.size());
  GLuint vertexArray = 0, buffer = 0;
  glGenVertexArrays(1, &vertexArray);
  glBindVertexArray(vertexArray);
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(Vec3)), data.data(),
               GL_STATIC_DRAW);
  // The stride of 12 bytes is three packed floats and has to match the layout of Vec3, as the
  // buffer is a plain copy of the vector.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
  glEnableVertexAttribArray(0);
  for (auto _ : state) {
    // Target, viewport, program and vertex array are set again in each pass, so the loop does not
    // depend on GL state left by the setup or by an earlier benchmark. It ends in glFinish as
    // Bench::frame does, which makes the times comparable.
    bench().framebuffer.bindForDrawing();
    glViewport(0, 0, kSize, kSize);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    glBindVertexArray(vertexArray);
    glDrawArrays(mode, 0, vertices);
    glFinish();
  }
  glDeleteBuffers(1, &buffer);
  glDeleteVertexArrays(1, &vertexArray);
  glDeleteProgram(program);
}

void BM_BarePoints(benchmark::State& state) {
  std::vector<Vec3> positions(static_cast<std::size_t>(state.range(0)));
  std::uint32_t seed = 7;
  for (auto& p : positions) {
    // Fills x, y, z in turn, the same order in which pointCloud draws its numbers.
    for (int c = 0; c < 3; ++c) {
      seed = seed * 1664525u + 1013904223u;
      p[c] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
  }
  bareDraw(state, GL_POINTS, positions);
}

void BM_BareLines(benchmark::State& state) {
  // Takes the same segments as lineDrawing but in one buffer and one call, so the gap between the
  // two rows is the price of having one node per segment.
  bareDraw(state, GL_LINES, segmentEnds(static_cast<int>(state.range(0))));
}

// The argument is the grid side, not a triangle count: 1000 means 2000000 triangles. The point and
// line rows below pass their counts directly.
BENCHMARK(BM_MeshFrame)->Arg(1000)->Unit(benchmark::kMillisecond);
// A fixed five iterations, because each needs a new two-million-triangle grid whose building time
// the library does not see.
BENCHMARK(BM_MeshFirstFrame)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PointCloudFrame)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePoints)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineDrawingFrame)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLines)->Arg(100'000)->Unit(benchmark::kMillisecond);

void printPeakMemory() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // Skips the six characters of "VmHWM:" and prints the rest of the line with the kernel's own
    // unit. Where the file cannot be opened the loop ends at once and nothing is printed.
    if (line.rfind("VmHWM:", 0) == 0) std::printf("peak memory %s\n", line.c_str() + 6);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printPeakMemory();
  return 0;
}
