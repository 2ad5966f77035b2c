// threemf-write-fixtures DIR: writes the generated test projects as .3mf files into DIR, to be
// looked at with vf-render or vf-inspect and used as fuzz seeds.

#include <cstdio>
#include <exception>
#include <filesystem>

#include "tests/core/threemf/project_fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: threemf-write-fixtures DIR\n");
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    using namespace vf::threemf::testing;
    plainCubePackage().writeTo(folder / "plain_cube.3mf");
    bambuProjectPackage().writeTo(folder / "bambu_project.3mf");
    prusaProjectPackage().writeTo(folder / "prusa_project.3mf");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "threemf-write-fixtures: %s\n", error.what());
    return 1;
  }
  return 0;
}
