#pragma once
// Big fresh byte buffers. Fresh memory costs its first touch, a page fault per 4 KiB page: on
// one thread that is several times the cost of the zero fill itself, so big buffers have their
// pages faulted in on the pool first.

#include <cstddef>
#include <vector>

namespace vf::concurrency {

// Faults in the whole pages of [start, start + size), fresh memory about to be filled, on the
// pool (as transparent huge pages where offered), so the thread that fills it does not fault
// page by page. Below a few MiB it does nothing.
void faultIn(void* start, std::size_t size);

// `size` zero bytes. From a few MiB up, the memory is first faulted in by the pool's threads
// (as transparent huge pages where the system offers them on request), then zero-filled.
std::vector<std::byte> makeZeroedBytes(std::size_t size);

}  // namespace vf::concurrency
