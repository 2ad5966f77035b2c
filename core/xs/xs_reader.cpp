/*
 * Spells the package's member names and finds vector path data by hash without decoding a file
 * twice. Each bucket of the package's memo holds the paths met so far, the number of files decoded
 * and whether the search has ended. findVectorPathData looks there first and calls decodeNextFile
 * until the hash turns up or the bucket ends, so a later lookup continues where an earlier one
 * stopped.
 */
#include "core/xs/xs_reader.h"

#include <exception>
#include <utility>

#include "core/xs/detail/xs_vector_memo.h"

namespace vf {

std::string XSReaderError::debugName() const {
  return "XSReaderError.missingFile(\"" + path_ + "\")";
}

namespace xs_members {

std::string device(std::string_view deviceId) {
  std::string name = "devices/device-";
  name.append(deviceId).append(".json");
  return name;
}

std::string canvas(std::string_view canvasId) {
  std::string name = "canvases/";
  name.append(canvasId).append(".json");
  return name;
}

std::string displayChunk(std::string_view canvasId, std::int64_t chunkIndex) {
  std::string name = "canvases/";
  // For id "c1" and index 2 the name is "canvases/c1/displays-2.json".
  name.append(canvasId).append("/displays-").append(std::to_string(chunkIndex)).append(".json");
  return name;
}

std::string vectorFile(std::string_view bucketType, std::uint64_t n) {
  std::string name = "vectors/";
  name.append(bucketType).append("/data-").append(std::to_string(n)).append(".json");
  return name;
}

}  // namespace xs_members

std::optional<std::vector<std::byte>> XSReader::deviceData(std::string_view id,
                                                           XSPackage& archive) {
  return archive.readMember(xs_members::device(id), XSMemberKind::document);
}

namespace {

// Decodes the bucket's next vector file into the memo, or records why the search ends there.
void decodeNextFile(detail::XSVectorMemo::Bucket& bucket, std::string_view bucketType,
                    XSPackage& archive) {
  try {
    // filesDecoded doubles as the number of the next file: after data-0 and data-1 it is 2, so
    // data-2 is read.
    const auto bytes = archive.readMember(xs_members::vectorFile(bucketType, bucket.filesDecoded),
                                          XSMemberKind::chunk);
    if (!bytes) {
      // The first gap is final: with data-0 and data-2 present, data-2 is never reached.
      bucket.ended = true;
      return;
    }
    auto chunk = XSReader::VectorChunk::decode(*bytes);
    // A hash already met in an earlier file keeps that file's value.
    for (auto& [hash, path] : chunk.entries)
      bucket.paths.try_emplace(hash, std::move(path));
    // A call either raises this count or sets ended, which keeps the loop in findVectorPathData
    // from spinning on one file.
    ++bucket.filesDecoded;
  } catch (...) {
    bucket.ended = true;
    // Kept instead of thrown, so hashes from earlier files still resolve and every later miss
    // raises the same error without another read.
    bucket.endError = std::current_exception();
  }
}

}  // namespace

std::optional<std::string> XSReader::vectorPathData(std::string_view hash,
                                                    std::string_view bucketType,
                                                    XSPackage& archive) {
  // Copies the entry, so the result stays valid after the package closes.
  if (const std::string* data = findVectorPathData(hash, bucketType, archive)) return *data;
  return std::nullopt;
}

const std::string* XSReader::findVectorPathData(std::string_view hash, std::string_view bucketType,
                                                XSPackage& archive) {
  auto& bucket = archive.vectorMemo().bucket(bucketType);
  while (true) {
    // Entries are never erased, and a rehash keeps them in place.
    if (const auto found = bucket.paths.find(hash); found != bucket.paths.end()) {
      return &found->second;
    }
    if (bucket.ended) {
      if (bucket.endError) std::rethrow_exception(bucket.endError);
      return nullptr;
    }
    decodeNextFile(bucket, bucketType, archive);
  }
}

}  // namespace vf
