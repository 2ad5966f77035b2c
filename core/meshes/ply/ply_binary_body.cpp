// The binary little-endian body: records laid end to end, elements in header order.

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "core/meshes/ply/detail/body_columns.h"
#include "core/meshes/ply/ply_parser.h"
#include "platform/concurrency/background_pool.h"
#include "platform/concurrency/zeroed_bytes.h"
#include "platform/log/logger.h"

namespace vf {
namespace {

using ScalarType = PLYParser::Property::ScalarType;
using meshes::detail::Bounds;

// Copies the bytes out with memcpy because records carry no padding, so a float can start at an
// odd address where a direct load would be undefined. The bytes 00 01 read as a uint16 give 256 on
// any host. Nothing is bounds-checked here: callers must have tested that sizeof(T) bytes remain.
template <typename T>
T loadLittleEndian(const std::byte* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) {
    auto bits = std::bit_cast<std::array<std::byte, sizeof(T)>>(value);
    std::reverse(bits.begin(), bits.end());
    value = std::bit_cast<T>(bits);
  }
  return value;
}

// Any scalar as a float: integer positions and normals keep their value, like the same
// numbers written as text.
float loadAsFloat(const std::byte* p, ScalarType type) {
  // The 32-bit integers and doubles are narrowed with explicit casts, since a float holds whole
  // numbers exactly only up to 2^24: 16777217 becomes 16777216. The smaller integer types always
  // fit.
  switch (type) {
    case ScalarType::float32:
      return loadLittleEndian<float>(p);
    case ScalarType::float64:
      return static_cast<float>(loadLittleEndian<double>(p));
    case ScalarType::int8:
      return loadLittleEndian<std::int8_t>(p);
    case ScalarType::uint8:
      return loadLittleEndian<std::uint8_t>(p);
    case ScalarType::int16:
      return loadLittleEndian<std::int16_t>(p);
    case ScalarType::uint16:
      return loadLittleEndian<std::uint16_t>(p);
    case ScalarType::int32:
      return static_cast<float>(loadLittleEndian<std::int32_t>(p));
    case ScalarType::uint32:
      return static_cast<float>(loadLittleEndian<std::uint32_t>(p));
  }
  return 0;
}

// Colour components: unsigned bytes over 255, signed bytes over 127, floats as stored; other
// types carry no colour.
bool isColorType(ScalarType type) {
  return type == ScalarType::uint8 || type == ScalarType::int8 || type == ScalarType::float32 ||
         type == ScalarType::float64;
}

// A uint8 of 51 gives 0.2 and an int8 of 127 gives 1. Only the float types should reach the
// default branch, because planFor drops the colour when isColorType refuses one of its components.
float loadColor(const std::byte* p, ScalarType type) {
  switch (type) {
    case ScalarType::uint8:
      return static_cast<float>(loadLittleEndian<std::uint8_t>(p)) / 255.0f;
    case ScalarType::int8:
      return static_cast<float>(loadLittleEndian<std::int8_t>(p)) / 127.0f;
    default:
      return loadAsFloat(p, type);
  }
}

// A list's item count: an unsigned integer of the count's width (4 or 2 bytes, else 1).
std::uint64_t loadListCount(const std::byte* p, int width) {
  // Only the width matters, not the declared sign, so a one-byte count stored as -1 reads as 255.
  // The caller tests the room with listCountBytes first.
  if (width == 4) return loadLittleEndian<std::uint32_t>(p);
  if (width == 2) return loadLittleEndian<std::uint16_t>(p);
  return loadLittleEndian<std::uint8_t>(p);
}

// Bytes that loadListCount touches for the same width. The two must change together, or the bounds
// tests made before a load would no longer cover it.
std::uint64_t listCountBytes(int width) {
  return width == 4 ? 4 : width == 2 ? 2 : 1;
}

// Precondition for the code that dereferences `type` and `countType`, such as skipProperty and
// planFor. An element without properties passes, so a stride of zero still has to be handled
// separately.
bool widthsKnown(const PLYParser::Element& element) {
  return std::all_of(element.properties.begin(), element.properties.end(), [](const auto& p) {
    return p.type.has_value() && (!p.isList || p.countType.has_value());
  });
}

// One list is enough to make the record length vary, which rules out a fixed stride and forces a
// walk.
bool hasList(const PLYParser::Element& element) {
  return std::any_of(element.properties.begin(), element.properties.end(),
                     [](const auto& p) { return p.isList; });
}

// Meaningful only for elements without lists. Three float32 and three uint8 properties give 15
// bytes, with no padding added; no properties give 0, which callers must test before dividing.
std::uint64_t fixedStride(const PLYParser::Element& element) {
  std::uint64_t stride = 0;
  for (const auto& property : element.properties)
    stride += static_cast<std::uint64_t>(property.scalarWidth());
  return stride;
}

// A read position in bytes it does not own. `position` may lie past `size`, for instance from a
// large body offset, and remaining() then gives 0 instead of wrapping. Tests compare a length with
// remaining() before adding it, so that a huge length cannot overflow the sum.
struct Cursor {
  const std::byte* data;
  std::uint64_t size;
  std::uint64_t position;

  std::uint64_t remaining() const { return position < size ? size - position : 0; }
};

// Moves past one property of a record; false when it runs past the data.
bool skipProperty(const PLYParser::Property& property, Cursor& cursor) {
  if (!property.isList) {
    const auto width = static_cast<std::uint64_t>(property.scalarWidth());
    if (width > cursor.remaining()) return false;
    cursor.position += width;
    return true;
  }
  // A uint8 count of 3 with int32 items moves the cursor by 1 + 12 = 13 bytes. On failure the
  // cursor may already stand past the count, so callers either stop reading or work on a copy.
  const int countWidth = PLYParser::Property::byteWidth(*property.countType);
  const std::uint64_t countBytes = listCountBytes(countWidth);
  if (countBytes > cursor.remaining()) return false;
  const std::uint64_t items = loadListCount(cursor.data + cursor.position, countWidth);
  cursor.position += static_cast<std::uint64_t>(countWidth);
  // The count is at most 2^32 - 1 and a scalar has at most 8 bytes, so the product fits in 64
  // bits.
  const std::uint64_t itemBytes =
      items * static_cast<std::uint64_t>(PLYParser::Property::byteWidth(*property.type));
  // The step above is the declared width, while only countBytes were tested, so the position is
  // tested again. An empty list needs this: its 0 item bytes would pass the second test even
  // beyond the end.
  if (cursor.position > cursor.size || itemBytes > cursor.remaining()) return false;
  cursor.position += itemBytes;
  return true;
}

// Moves past an element the reader does not use; false when the data ends first or a width
// is unknown, since then nothing after it can be found.
bool skipElement(const PLYParser::Element& element, Cursor& cursor) {
  if (!widthsKnown(element)) return false;
  if (!hasList(element)) {
    const std::uint64_t stride = fixedStride(element);
    const auto count = static_cast<std::uint64_t>(element.count);
    // Divides instead of multiplying, because a large declared count times the stride could wrap
    // and seem to fit. With 100 bytes left and a stride of 12, 8 records fit and a count of 9
    // fails. A zero stride takes no bytes and must not reach the division.
    if (stride != 0 && count > cursor.remaining() / stride) return false;
    cursor.position += stride * count;
    return true;
  }
  // List lengths differ from record to record, so the end of the element can only be found by
  // reading each count.
  for (std::int64_t i = 0; i < element.count; ++i) {
    for (const auto& property : element.properties) {
      if (!skipProperty(property, cursor)) return false;
    }
  }
  return true;
}

// The offset counts from the start of a record, not of the data.
struct Field {
  std::uint64_t offset = 0;
  ScalarType type = ScalarType::float32;
};

// Where each role sits in a vertex record of fixed layout.
struct VertexPlan {
  // A group of fields may be read only when its flag is set; otherwise they keep their defaults,
  // which look like a float32 at offset 0.
  Field x, y, z, nx, ny, nz, r, g, b;
  bool position = false;
  bool normal = false;
  bool color = false;
};

// Offsets of the record's scalars (lists only occur in records that are walked).
std::vector<std::uint64_t> scalarOffsets(const std::vector<PLYParser::Property>& properties) {
  // Entry i belongs to property i: float32 x, y, z followed by a uint8 give 0, 4, 8, 12.
  std::vector<std::uint64_t> offsets;
  std::uint64_t offset = 0;
  for (const auto& property : properties) {
    offsets.push_back(offset);
    offset += static_cast<std::uint64_t>(property.scalarWidth());
  }
  return offsets;
}

// Roles are property indices, negative when absent. Each group is taken whole or not at all, so a
// record with nx and ny but no nz has no normals. Types are dereferenced, hence widthsKnown must
// have held for the element.
VertexPlan planFor(const PLYParser::VertexLayout& layout,
                   const std::vector<std::uint64_t>& offsets) {
  const auto field = [&](std::int64_t role) {
    const auto i = static_cast<std::size_t>(role);
    return Field{offsets[i], *layout.properties[i].type};
  };
  VertexPlan plan;
  plan.position = layout.xi >= 0 && layout.yi >= 0 && layout.zi >= 0;
  if (plan.position) {
    plan.x = field(layout.xi);
    plan.y = field(layout.yi);
    plan.z = field(layout.zi);
  }
  plan.normal = layout.nxi >= 0 && layout.nyi >= 0 && layout.nzi >= 0;
  if (plan.normal) {
    plan.nx = field(layout.nxi);
    plan.ny = field(layout.nyi);
    plan.nz = field(layout.nzi);
  }
  plan.color = layout.ri >= 0 && layout.gi >= 0 && layout.bi >= 0;
  if (plan.color) {
    plan.r = field(layout.ri);
    plan.g = field(layout.gi);
    plan.b = field(layout.bi);
    // One component of an unsupported type, say int16, drops the colour of the whole block.
    plan.color = isColorType(plan.r.type) && isColorType(plan.g.type) && isColorType(plan.b.type);
  }
  return plan;
}

// The columns of a fixed-layout vertex block, filled in parallel slices.
struct VertexColumns {
  // Null normals or colours mean that the column is not wanted; positions must be set. Slices
  // share these pointers without locking, since each writes only the ranges of its own records.
  std::byte* positions = nullptr;
  std::byte* normals = nullptr;
  std::byte* colors = nullptr;
};

// Decodes records [begin, end). `FloatFields` and `ByteColors` say the plan's fields are all
// float32 and its colours all uint8, the layout nearly every writer uses: those loads then need
// no type switch.
template <bool FloatFields, bool ByteColors>
Bounds decodeVerticesAs(const std::byte* block, std::uint64_t stride, const VertexPlan& plan,
                        std::uint64_t begin, std::uint64_t end, const VertexColumns& out) {
  Bounds bounds;
  const auto read = [](const std::byte* record, const Field& f) {
    if constexpr (FloatFields) {
      return loadLittleEndian<float>(record + f.offset);
    } else {
      return loadAsFloat(record + f.offset, f.type);
    }
  };
  const auto readColor = [](const std::byte* record, const Field& f) {
    if constexpr (ByteColors) {
      return static_cast<float>(loadLittleEndian<std::uint8_t>(record + f.offset)) / 255.0f;
    } else {
      return loadColor(record + f.offset, f.type);
    }
  };
  for (std::uint64_t i = begin; i < end; ++i) {
    const std::byte* record = block + i * stride;
    // Without a complete position the vertex is still written, at the origin, so the columns stay
    // equally long; it is then left out of the bounds.
    float position[3] = {0, 0, 0};
    if (plan.position) {
      position[0] = read(record, plan.x);
      position[1] = read(record, plan.y);
      position[2] = read(record, plan.z);
      bounds.include(position[0], position[1], position[2]);
    }
    // The index counts from the start of the block, not from `begin`, so slices land side by side:
    // record 2 goes to byte 24.
    std::memcpy(out.positions + i * sizeof position, position, sizeof position);
    if (out.normals) {
      const float normal[3] = {read(record, plan.nx), read(record, plan.ny), read(record, plan.nz)};
      std::memcpy(out.normals + i * sizeof normal, normal, sizeof normal);
    }
    if (out.colors) {
      // The format's three components become four floats, with alpha set to opaque.
      const float color[4] = {readColor(record, plan.r), readColor(record, plan.g),
                              readColor(record, plan.b), 1.0f};
      std::memcpy(out.colors + i * sizeof color, color, sizeof color);
    }
  }
  return bounds;
}

Bounds decodeVertices(const std::byte* block, std::uint64_t stride, const VertexPlan& plan,
                      std::uint64_t begin, std::uint64_t end, const VertexColumns& out) {
  // An absent group counts as matching, since its fields are never read. The fast version needs
  // both conditions: float32 positions with float32 colours take the general one, which gives the
  // same values for the common layout but switches on the type at each load.
  const auto isFloat = [](const Field& f) { return f.type == ScalarType::float32; };
  const bool floatFields =
      (!plan.position || (isFloat(plan.x) && isFloat(plan.y) && isFloat(plan.z))) &&
      (out.normals == nullptr || (isFloat(plan.nx) && isFloat(plan.ny) && isFloat(plan.nz)));
  const auto isByte = [](const Field& f) { return f.type == ScalarType::uint8; };
  const bool byteColors =
      out.colors == nullptr || (isByte(plan.r) && isByte(plan.g) && isByte(plan.b));
  if (floatFields && byteColors) {
    return decodeVerticesAs<true, true>(block, stride, plan, begin, end, out);
  }
  return decodeVerticesAs<false, false>(block, stride, plan, begin, end, out);
}

// For example, 1000 positions of 3 components take 12000 bytes.
std::shared_ptr<scene::ByteBuffer> floatColumn(std::uint64_t vectors, std::size_t components) {
  return std::make_shared<scene::ByteBuffer>(
      concurrency::makeZeroedBytes(vectors * components * sizeof(float)));
}

// Keeps null as null, which is how the decoder learns that a column is absent.
std::byte* bytesOf(const std::shared_ptr<scene::ByteBuffer>& buffer) {
  return buffer ? buffer->data() : nullptr;
}

// Large blocks are decoded in slices on the pool; the result is the same either way.
constexpr std::uint64_t kVerticesPerSlice = std::uint64_t{1} << 18;

// The caller must already have cut `count` to the whole records that remain, because the decoding
// below makes no bounds tests. `stride` and `layout.properties` must describe the same record, or
// the offsets would point into the wrong fields.
PLYParser::ParsedBody readFixedVertices(const PLYParser::VertexLayout& layout, std::uint64_t stride,
                                        std::uint64_t count, Cursor& cursor) {
  const VertexPlan plan = planFor(layout, scalarOffsets(layout.properties));
  auto positions = floatColumn(count, 3);
  auto normals = plan.normal ? floatColumn(count, 3) : nullptr;
  auto colors = plan.color ? floatColumn(count, 4) : nullptr;
  const VertexColumns out{bytesOf(positions), bytesOf(normals), bytesOf(colors)};
  const std::byte* block = cursor.data + cursor.position;

  // Rounds up: 300000 vertices make two slices, the second from 262144 to 300000. A count of 0
  // gives no slices and takes the direct branch, whose loop does nothing.
  const std::uint64_t slices = (count + kVerticesPerSlice - 1) / kVerticesPerSlice;
  Bounds bounds;
  if (slices <= 1) {
    bounds = decodeVertices(block, stride, plan, 0, count, out);
  } else {
    // Each slice has its own bounds, so threads never write to the same one; they are merged after
    // the parallel loop.
    std::vector<Bounds> sliceBounds(slices);
    concurrency::parallelFor(slices, [&](std::size_t s) {
      const std::uint64_t begin = s * kVerticesPerSlice;
      sliceBounds[s] = decodeVertices(block, stride, plan, begin,
                                      std::min(count, begin + kVerticesPerSlice), out);
    });
    for (const auto& slice : sliceBounds)
      bounds.include(slice);
  }
  // Advances by the records actually decoded, leaving the cursor where the next element starts
  // when the block is complete.
  cursor.position += count * stride;
  return meshes::detail::makeBody(static_cast<std::int64_t>(count), std::move(positions),
                                  std::move(normals), std::move(colors), bounds, {});
}

// Records with list properties: walked one by one, list items skipped.
PLYParser::ParsedBody readWalkedVertices(const PLYParser::Element& element,
                                         const PLYParser::VertexLayout& layout, Cursor& cursor) {
  // The zero offsets are placeholders: only the plan's flags are used here, since a list can shift
  // later fields in every record.
  const VertexPlan plan = planFor(layout, std::vector<std::uint64_t>(layout.properties.size()));
  // A record is at least its scalars and its lists' counts.
  std::uint64_t smallestRecord = 0;
  // Limits the reservation by the data, not just by the declared count. Three float32 and a list
  // with a uint8 count need at least 13 bytes, so 130 remaining bytes reserve for at most 10
  // vertices. The sum cannot be zero, because this path is taken only for elements with a list,
  // whose count takes a byte or more.
  for (const auto& property : element.properties) {
    smallestRecord += property.isList
                          ? listCountBytes(PLYParser::Property::byteWidth(*property.countType))
                          : static_cast<std::uint64_t>(property.scalarWidth());
  }
  meshes::detail::BodyAppender appender(
      plan.normal, plan.color,
      static_cast<std::int64_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(element.count),
                                                        cursor.remaining() / smallestRecord)));
  // Positions within the whole data, refreshed for each record. They are indexed by element
  // property while types come from `layout.properties`, so both lists must have the same order.
  std::vector<std::uint64_t> offsets(element.properties.size());
  for (std::int64_t i = 0; i < element.count; ++i) {
    // Walks a copy, so that a record cut off by the end of the data adds no vertex and leaves the
    // cursor at its start.
    Cursor record = cursor;
    bool complete = true;
    for (std::size_t k = 0; k < element.properties.size() && complete; ++k) {
      offsets[k] = record.position;
      complete = skipProperty(element.properties[k], record);
    }
    if (!complete) break;
    const auto at = [&](std::int64_t role) {
      const auto k = static_cast<std::size_t>(role);
      return cursor.data + offsets[k];
    };
    const auto type = [&](std::int64_t role) {
      return *layout.properties[static_cast<std::size_t>(role)].type;
    };
    PLYVertex v;
    if (plan.position) {
      v.x = loadAsFloat(at(layout.xi), type(layout.xi));
      v.y = loadAsFloat(at(layout.yi), type(layout.yi));
      v.z = loadAsFloat(at(layout.zi), type(layout.zi));
    }
    if (plan.normal) {
      v.nx = loadAsFloat(at(layout.nxi), type(layout.nxi));
      v.ny = loadAsFloat(at(layout.nyi), type(layout.nyi));
      v.nz = loadAsFloat(at(layout.nzi), type(layout.nzi));
      v.hasNormal = true;
    }
    if (plan.color) {
      v.r = loadColor(at(layout.ri), type(layout.ri));
      v.g = loadColor(at(layout.gi), type(layout.gi));
      v.b = loadColor(at(layout.bi), type(layout.bi));
      v.hasColor = true;
    }
    if (!plan.position) v.x = v.y = v.z = 0;
    appender.append(v);
    // Commits the walk only once the vertex is stored.
    cursor = record;
  }
  return appender.finish({});
}

// Reads the faces into `faces`; false when the data ended or could not be walked.
bool readFaces(const PLYParser::Element& element, const PLYParser::FaceLayout& layout,
               std::int64_t vertexCount, Cursor& cursor, std::vector<std::int32_t>& faces) {
  if (!widthsKnown(element)) return false;
  // The list index must not be negative; parseBinaryBody marks the faces as read beforehand when
  // it is.
  const auto list = static_cast<std::size_t>(layout.listIndex);
  const int countWidth = layout.countByteWidth;
  const auto indexWidth = static_cast<std::uint64_t>(layout.indexByteWidth);
  // Reserves for triangles, bounded by what the data can hold: a one-byte count and three 4-byte
  // indices take 13 bytes. Larger polygons make the vector grow.
  faces.reserve(3 * static_cast<std::size_t>(std::min<std::uint64_t>(
                        static_cast<std::uint64_t>(element.count),
                        cursor.remaining() / (listCountBytes(countWidth) + 3 * indexWidth))));
  // One- and two-byte indices are unsigned, so FF FF is 65535; four-byte ones are signed, so FF FF
  // FF FF is -1 and fails the range test below.
  const auto index = [indexWidth](const std::byte* p) -> std::int64_t {
    if (indexWidth == 2) return loadLittleEndian<std::uint16_t>(p);
    if (indexWidth == 1) return loadLittleEndian<std::uint8_t>(p);
    return loadLittleEndian<std::int32_t>(p);
  };
  for (std::int64_t f = 0; f < element.count; ++f) {
    if (cursor.position >= cursor.size) return false;
    for (std::size_t k = 0; k < list; ++k) {
      if (!skipProperty(element.properties[k], cursor)) return false;
    }
    if (listCountBytes(countWidth) > cursor.remaining()) return false;
    const std::uint64_t n = loadListCount(cursor.data + cursor.position, countWidth);
    cursor.position += static_cast<std::uint64_t>(countWidth);
    const std::uint64_t first = cursor.position;
    const std::uint64_t end = first + n * indexWidth;
    if (first > cursor.size || end > cursor.size) return false;
    // The cursor passes the list before the indices are checked, so a bad face is dropped without
    // losing the start of the next one.
    cursor.position = end;
    // Fewer than three corners, or a single index outside the vertices actually read, drops the
    // whole face. This also covers faces that name vertices lost to truncation.
    bool valid = n >= 3;
    for (std::uint64_t j = 0; j < n && valid; ++j) {
      const std::int64_t i = index(cursor.data + first + j * indexWidth);
      valid = i >= 0 && i < vertexCount;
    }
    if (valid) {
      // The fan (i0, ij, ij+1) straight from the bytes.
      const auto at = [&](std::uint64_t j) {
        return static_cast<std::int32_t>(index(cursor.data + first + j * indexWidth));
      };
      // Five corners give (i0, i1, i2), (i0, i2, i3) and (i0, i3, i4): n - 2 triangles, all
      // keeping the polygon's winding.
      const std::int32_t i0 = at(0);
      for (std::uint64_t j = 1; j + 1 < n; ++j) {
        faces.push_back(i0);
        faces.push_back(at(j));
        faces.push_back(at(j + 1));
      }
    }
    // Properties after the list must be passed too, or the next face would start in the middle of
    // this one.
    for (std::size_t k = list + 1; k < element.properties.size(); ++k) {
      if (!skipProperty(element.properties[k], cursor)) return false;
    }
  }
  return true;
}

void logTruncated(std::uint64_t read, std::int64_t declared) {
  log::Logger("com.tallowbrook.vistaform", "PLYParser")
      .debug("PLY body truncated: " + std::to_string(read) + " of " + std::to_string(declared) +
             " vertices");
}

// The vertex element: fixed records decoded in place, records with lists walked. No data
// (unknown widths, records of no bytes) gives no vertices.
std::optional<PLYParser::ParsedBody> readVertices(const PLYParser::Element& element,
                                                  const PLYParser::VertexLayout& layout,
                                                  Cursor& cursor) {
  // No value makes parseBinaryBody give up with an empty body, whereas truncated data still yields
  // the vertices that were complete.
  if (!widthsKnown(element)) return std::nullopt;
  if (hasList(element)) return readWalkedVertices(element, layout, cursor);
  const std::uint64_t stride = fixedStride(element);
  if (stride == 0) return std::nullopt;
  // With 100 vertices declared, a stride of 12 and 605 bytes left, 50 are read and the partial
  // record is ignored. The zero-stride test has to come before this division.
  const std::uint64_t count =
      std::min(static_cast<std::uint64_t>(element.count), cursor.remaining() / stride);
  if (count < static_cast<std::uint64_t>(element.count)) logTruncated(count, element.count);
  return readFixedVertices(layout, stride, count, cursor);
}

}  // namespace

// Elements are visited in header order because each one's start is known only from the end of the
// previous one. The cursor is passed by reference through every reader, and whatever cannot be
// passed ends the loop.
PLYParser::ParsedBody PLYParser::parseBinaryBody(std::span<const std::byte> data,
                                                 const ParsedHeader& header) {
  Cursor cursor{data.data(), data.size(),
                static_cast<std::uint64_t>(std::max<std::int64_t>(header.bodyOffset, 0))};
  std::optional<ParsedBody> body;
  std::vector<std::int32_t> faces;
  // Starts true when there are no faces to read, so the loop can stop right after the vertices.
  bool facesRead = !header.faceLayout || header.faceLayout->listIndex < 0;
  for (const auto& element : header.elements) {
    if (element.name == "vertex" && !body) {
      body = readVertices(element, header.vertexLayout, cursor);
      if (!body) return ParsedBody();
      // A short vertex block leaves the faces to be read from where it stopped.
    } else if (element.name == "face" && !facesRead) {
      facesRead = true;
      // Faces are checked against the vertices decoded so far. A face element ahead of the vertex
      // element sees a count of 0, so all its faces are dropped, though the cursor still moves
      // past them.
      const bool complete =
          readFaces(element, *header.faceLayout, body ? body->vertexCount : 0, cursor, faces);
      // Faces gathered before the failure are kept and handed to the body below.
      if (!complete) break;
    } else if (!skipElement(element, cursor)) {
      break;
    }
    // Later elements are not walked once both parts are done, so damage in them does no harm.
    if (body && facesRead) break;
  }
  // Reached without a body when no vertex element was found, or an earlier element could not be
  // passed; faces alone are of no use.
  if (!body) return ParsedBody();
  body->faceIndices = std::move(faces);
  return std::move(*body);
}

}  // namespace vf
