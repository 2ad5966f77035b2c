// Writes the core's resource folder: each camera-preset picture as "<name>.png" inside
// OUTPUT_FOLDER (the build makes it <build>/share/vistaform/VistaformCore_VistaformCore.bundle).
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/resources/camera_face_pictures.h"
#include "platform/image/png_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  try {
    std::filesystem::create_directories(folder);
    for (const auto name : vf::resources::cameraFacePictureNames()) {
      vf::image::writePNG(*vf::resources::drawCameraFacePicture(name),
                          folder / (std::string(name) + ".png"));
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  return 0;
}
