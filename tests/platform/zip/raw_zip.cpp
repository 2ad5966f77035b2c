#include "tests/platform/zip/raw_zip.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace vf::zip::testing {

namespace {

class Writer {
 public:
  void u16(std::uint32_t v) {
    bytes_.push_back(static_cast<std::byte>(v & 0xff));
    bytes_.push_back(static_cast<std::byte>((v >> 8) & 0xff));
  }
  void u32(std::uint32_t v) {
    u16(v & 0xffff);
    u16(v >> 16);
  }
  void raw(const void* data, std::size_t size) {
    const auto* first = static_cast<const std::byte*>(data);
    bytes_.insert(bytes_.end(), first, first + size);
  }
  std::uint32_t offset() const { return static_cast<std::uint32_t>(bytes_.size()); }
  std::vector<std::byte> take() { return std::move(bytes_); }

 private:
  std::vector<std::byte> bytes_;
};

}  // namespace

std::vector<std::byte> bytesOf(std::string_view text) {
  std::vector<std::byte> out;
  for (char c : text)
    out.push_back(static_cast<std::byte>(c));
  return out;
}

std::uint32_t crcOf(const std::vector<std::byte>& bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

RawMember storedMember(std::string name, std::string_view content) {
  auto payload = bytesOf(content);
  const auto crc = crcOf(payload);
  const auto size = static_cast<std::uint32_t>(payload.size());
  return {std::move(name), std::move(payload), 0, 0, crc, size};
}

RawMember deflatedMember(std::string name, const std::vector<std::byte>& content) {
  z_stream stream{};
  // Negative window bits: a raw deflate stream, as ZIP stores it.
  if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  std::vector<std::byte> out(deflateBound(&stream, static_cast<uLong>(content.size())));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(content.data()));
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return {std::move(name),
          std::move(out),
          8,
          0,
          crcOf(content),
          static_cast<std::uint32_t>(content.size())};
}

namespace {

// Deflates `input` as one more piece of a raw deflate stream: the whole of it with `flush`.
void deflatePiece(z_stream& stream, std::string_view input, int flush,
                  std::vector<std::byte>& out) {
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.avail_in = static_cast<uInt>(input.size());
  do {
    std::byte buffer[1 << 14];
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    if (deflate(&stream, flush) == Z_STREAM_ERROR) throw std::runtime_error("deflate");
    out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
  } while (stream.avail_out == 0);
}

}  // namespace

RawMember repeatedDeflatedMember(std::string name, std::string_view prefix, char fill,
                                 std::uint64_t count) {
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  if (prefix.size() + count >= (std::uint64_t{1} << 32)) throw std::runtime_error("too large");
  z_stream stream{};
  if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  std::vector<std::byte> out;
  // A full flush forgets the history, so every later block of fill deflates to the same bytes:
  // one block is deflated and its bytes repeated.
  deflatePiece(stream, prefix, Z_FULL_FLUSH, out);
  const std::string block(kBlock, fill);
  const std::size_t blockStart = out.size();
  const std::uint64_t blocks = count / kBlock;
  if (blocks > 0) deflatePiece(stream, block, Z_FULL_FLUSH, out);
  const std::vector<std::byte> deflatedBlock(out.begin() + static_cast<std::ptrdiff_t>(blockStart),
                                             out.end());
  for (std::uint64_t i = 1; i < blocks; ++i)
    out.insert(out.end(), deflatedBlock.begin(), deflatedBlock.end());
  deflatePiece(stream, std::string_view(block).substr(0, count % kBlock), Z_FINISH, out);
  deflateEnd(&stream);

  const auto crcText = [](uLong crc, std::string_view text) {
    return crc32(crc, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
  };
  const uLong blockCrc = crcText(0, block);
  uLong crc = crcText(0, prefix);
  for (std::uint64_t i = 0; i < blocks; ++i)
    crc = crc32_combine(crc, blockCrc, static_cast<z_off_t>(kBlock));
  crc = crcText(crc, std::string_view(block).substr(0, count % kBlock));
  return {std::move(name),
          std::move(out),
          8,
          0,
          static_cast<std::uint32_t>(crc),
          static_cast<std::uint32_t>(prefix.size() + count)};
}

std::vector<std::byte> writeRawZip(const std::vector<RawMember>& members) {
  Writer w;
  std::vector<std::uint32_t> offsets;
  for (const auto& m : members) {
    offsets.push_back(w.offset());
    w.u32(0x04034b50);
    w.u16(20);  // version needed
    w.u16(m.flags);
    w.u16(m.method);
    w.u16(0);     // time
    w.u16(0x21);  // date: 1980-01-01
    w.u32(m.crc);
    w.u32(static_cast<std::uint32_t>(m.payload.size()));
    w.u32(m.declaredSize);
    w.u16(static_cast<std::uint32_t>(m.name.size()));
    w.u16(0);  // extra field length
    w.raw(m.name.data(), m.name.size());
    w.raw(m.payload.data(), m.payload.size());
  }
  const std::uint32_t directoryStart = w.offset();
  for (std::size_t i = 0; i < members.size(); ++i) {
    const auto& m = members[i];
    w.u32(0x02014b50);
    w.u16(20);  // version made by
    w.u16(20);  // version needed
    w.u16(m.flags);
    w.u16(m.method);
    w.u16(0);
    w.u16(0x21);
    w.u32(m.crc);
    w.u32(static_cast<std::uint32_t>(m.payload.size()));
    w.u32(m.declaredSize);
    w.u16(static_cast<std::uint32_t>(m.name.size()));
    w.u16(0);  // extra
    w.u16(0);  // comment
    w.u16(0);  // disk
    w.u16(0);  // internal attributes
    w.u32(0);  // external attributes
    w.u32(offsets[i]);
    w.raw(m.name.data(), m.name.size());
  }
  const std::uint32_t directorySize = w.offset() - directoryStart;
  w.u32(0x06054b50);
  w.u16(0);
  w.u16(0);
  w.u16(static_cast<std::uint32_t>(members.size()));
  w.u16(static_cast<std::uint32_t>(members.size()));
  w.u32(directorySize);
  w.u32(directoryStart);
  w.u16(0);  // comment length
  return w.take();
}

}  // namespace vf::zip::testing
