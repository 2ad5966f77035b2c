/*
 * Writes three 3MF packages in memory: a plain cube and one project each in the style of two
 * slicers. Small helpers produce XML fragments, and each public function joins them into a root
 * model and, for the projects, settings members, then hands all of it to a PackageWriter. The
 * numbers are tied together across members and to the values the scene builder tests expect, so a
 * change to an id, size, position or colour usually needs a matching change there.
 */
#include "tests/core/threemf/project_fixtures.h"

#include <string>

namespace vf::threemf::testing {
namespace {

// The value goes into the attribute as it is, without escaping, so a quote or an ampersand in it
// would break the XML.
std::string metadata(std::string_view key, std::string_view value) {
  return "<metadata key=\"" + std::string(key) + "\" value=\"" + std::string(value) + "\"/>";
}

// No name leaves the plater_name entry out, while an empty name writes an empty entry. The project
// below uses both forms.
std::string plate(std::string_view id, std::optional<std::string_view> name,
                  std::string_view object) {
  std::string xml = "<plate>" + metadata("plater_id", id);
  if (name) xml += metadata("plater_name", *name);
  xml += metadata("locked", "false") + "<model_instance>" + metadata("object_id", object) +
         metadata("instance_id", "0") + "</model_instance></plate>\n";
  return xml;
}

// An object part has resources but no build items; those stand in the root model, which reaches
// the part by path.
std::string objectPart(const std::string& resources) {
  return modelXML(resources, "");
}

std::string pathComponent(std::string_view part, int objectID, std::string_view transform = "") {
  std::string xml = "<component p:path=\"" + std::string(part) + "\" objectid=\"" +
                    std::to_string(objectID) + "\"";
  if (!transform.empty()) xml += " transform=\"" + std::string(transform) + "\"";
  return xml + "/>";
}

}  // namespace

PackageWriter plainCubePackage() {
  std::string mesh = cubeMeshXML(10);
  // The first two triangles name colours of group 2 of their own.
  const auto first = mesh.find("<triangle ");
  // The attributes go in front of the tag's closing "/>". The insertion lies behind the stored
  // position, so the search for the second triangle can start from there.
  mesh.insert(mesh.find("/>", first), R"( pid="2" p1="0")");
  const auto second = mesh.find("<triangle ", first + 1);
  mesh.insert(mesh.find("/>", second), R"( pid="2" p1="1")");
  // The object names base material 0, orange, for the ten triangles left untouched. The two edited
  // ones name red and a half transparent blue from the colour group.
  const std::string resources =
      R"(<basematerials id="1"><base name="Orange" displaycolor="#FF8800"/>)"
      R"(<base name="Grey" displaycolor="#808080"/><base name="White" displaycolor="#FFFFFF"/></basematerials>)"
      R"(<m:colorgroup id="2"><m:color color="#FF0000"/><m:color color="#0000FF80"/></m:colorgroup>)" +
      meshObjectXML(3, mesh, R"(pid="1" pindex="0" name="Cube")");
  PackageWriter package;
  package.model(
      modelXML(resources, "<item objectid=\"3\" transform=\"" + translation(5, 0, 0) + "\"/>"));
  return package;
}

PackageWriter bambuProjectPackage() {
  // Objects 2, 4 and 6 are just lists of components that point into other parts. The two cubes of
  // object 2, 10 and 8 wide, start at x 100 - 6 = 94 and 100 + 6 = 106, so together they span 94
  // to 114.
  const std::string root = modelXML(
      "<object id=\"2\" type=\"model\"><components>" +
          pathComponent("/3D/Objects/object_2.model", 1, translation(-6, 0, 0)) +
          pathComponent("/3D/Objects/object_2.model", 2, translation(6, 0, 0)) +
          "</components></object>\n<object id=\"4\" type=\"model\"><components>" +
          pathComponent("/3D/Objects/object_4.model", 3) +
          "</components></object>\n<object id=\"6\" type=\"model\"><components>" +
          pathComponent("/3D/Objects/object_6.model", 5) + "</components></object>\n",
      "<item objectid=\"2\" transform=\"" + translation(100, 100, 5) + "\" printable=\"1\"/>\n" +
          "<item objectid=\"4\" transform=\"" + translation(60, 120, 10) +
          "\" printable=\"1\"/>\n" + "<item objectid=\"6\" transform=\"" +
          translation(128, 128, 2.5) + "\" printable=\"1\"/>\n",
      R"(xmlns:BambuStudio="http://schemas.bambulab.com/package/2021" requiredextensions="p")");
  // An extruder on a part goes before that of its object: part 1 inherits extruder 1, part 2 has
  // its own. In an assemble transform nine numbers give the rotation and the last three the
  // translation. Object 6 has neither an extruder nor an assemble item.
  const std::string modelSettings =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n"
      "<object id=\"2\">" +
      metadata("name", "Pair") + metadata("extruder", "1") +
      "<part id=\"1\" subtype=\"normal_part\">" + metadata("name", "Left") +
      "</part>"
      "<part id=\"2\" subtype=\"normal_part\">" +
      metadata("name", "Right") + metadata("extruder", "2") +
      "</part></object>\n"
      "<object id=\"4\">" +
      metadata("extruder", "3") +
      "<part id=\"3\" subtype=\"normal_part\"/></object>\n"
      "<object id=\"6\"><part id=\"5\" subtype=\"normal_part\"/></object>\n" +
      plate("3", "", "6") + plate("1", "Plate A", "2") + plate("2", std::nullopt, "4") +
      "<assemble>\n"
      "<assemble_item object_id=\"2\" instance_id=\"0\" transform=\"0 1 0 -1 0 0 0 0 1 10 20 0\" "
      "offset=\"0 0 0\"/>\n"
      "<assemble_item object_id=\"4\" instance_id=\"0\" transform=\"1 0 0 0 1 0 0 0 1 60 120 10\" "
      "offset=\"0 0 0\"/>\n"
      "</assemble>\n</config>\n";
  // Numbers are written as strings, and each corner of the area is one string with an x between
  // its two coordinates.
  const std::string projectSettings = R"({
  "printer_model": "Bambu Lab X1 Carbon",
  "curr_bed_type": "Textured PEI Plate",
  "layer_height": "0.2",
  "printable_area": ["0x0", "256x0", "256x256", "0x256"],
  "filament_colour": ["#FF0000", "#00FF00", "#0000FF"],
  "filament_settings_id": ["Bambu PLA Basic", "Bambu PETG HF", "Generic PLA"]
})";
  // The totals over both plates are 100 + 200 = 300 s, 1.5 + 2.5 + 1 = 5 m and 4.5 + 7.5 + 3 = 15
  // g. Plate 3 has no entry and adds nothing.
  const std::string sliceInfo =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n"
      "<plate>" +
      metadata("index", "1") + metadata("prediction", "100") +
      R"(<filament id="1" used_m="1.5" used_g="4.5"/><filament id="2" used_m="2.5" used_g="7.5"/></plate>)"
      "\n<plate>" +
      metadata("index", "2") + metadata("prediction", "200") +
      R"(<filament id="3" used_m="1" used_g="3"/></plate>)"
      "\n</config>\n";
  PackageWriter package;
  package.model(root)
      .part("3D/Objects/object_2.model",
            objectPart(meshObjectXML(1, cubeMeshXML(10)) + meshObjectXML(2, cubeMeshXML(8))))
      .part("3D/Objects/object_4.model", objectPart(meshObjectXML(3, cubeMeshXML(20))))
      .part("3D/Objects/object_6.model", objectPart(meshObjectXML(5, cubeMeshXML(5))))
      .part("Metadata/model_settings.config", modelSettings)
      .part("Metadata/project_settings.config", projectSettings)
      .part("Metadata/slice_info.config", sliceInfo);
  return package;
}

PackageWriter prusaProjectPackage() {
  const std::string root =
      modelXML(meshObjectXML(1, cubeMeshXML(10)) + meshObjectXML(2, cubeMeshXML(15)),
               "<item objectid=\"1\" transform=\"" + translation(50, 50, 5) + "\"/>" +
                   "<item objectid=\"2\" transform=\"" + translation(150, 80, 7.5) + "\"/>",
               R"(xmlns:slic3rpe="http://schemas.slic3r.org/3mf/2017/06")");
  // The layer height is given twice, and the tests expect the later value, 0.2. Lists are split by
  // semicolons, with quotes around the filament names.
  const std::string config =
      "; generated by PrusaSlicer 2.8.1\r\n"
      "; printer_model = MK4S\r\n"
      "; layer_height = 0.15\r\n"
      "; layer_height = 0.2\r\n"
      "; filament_colour = #FF8000;#DB5182\r\n"
      "; filament_settings_id = \"Prusament PLA\";\"Prusament PETG\"\r\n"
      "; bed_shape = 0x0,250x0,250x210,0x210\r\n"
      "; key=value\r\n";
  // Object 1 asks for extruder 2 while its volume asks for extruder 1. The scene test expects the
  // object's choice, the second filament colour. Object 2 names none and gets the first.
  const std::string modelConfig =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n"
      "<object id=\"1\" instances_count=\"1\">"
      "<metadata type=\"object\" key=\"name\" value=\"Cube\"/>"
      "<metadata type=\"object\" key=\"extruder\" value=\"2\"/>"
      "<volume firstid=\"0\" lastid=\"11\"><metadata type=\"volume\" key=\"extruder\" "
      "value=\"1\"/></volume>"
      "</object>\n<object id=\"2\" instances_count=\"1\">"
      "<metadata type=\"object\" key=\"name\" value=\"Other\"/></object>\n</config>\n";
  PackageWriter package;
  package.model(root)
      .part("Metadata/Slic3r_PE.config", config)
      .part("Metadata/Slic3r_PE_model.config", modelConfig);
  return package;
}

}  // namespace vf::threemf::testing
