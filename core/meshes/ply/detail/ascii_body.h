#pragma once
// The two ways of reading a PLY text body; both give the same body.

#include <cstddef>
#include <string_view>

#include "core/meshes/ply/detail/text_scan.h"
#include "core/meshes/ply/ply_parser.h"

namespace vf::meshes::detail {

// Line by line, in any encoding.
PLYParser::ParsedBody readASCIIBodySequential(std::string_view text, TextEncoding encoding,
                                              const PLYParser::ParsedHeader& header);

// Pure ASCII text in `chunks` pieces cut at line ends, on the shared pool: the record lines of
// each piece are counted, then the vertex lines are read into their slots, then the face lines.
PLYParser::ParsedBody readASCIIBodyInChunks(std::string_view text,
                                            const PLYParser::ParsedHeader& header,
                                            std::size_t chunks);

}  // namespace vf::meshes::detail
