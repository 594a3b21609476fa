#include "hook/PayloadMemory.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include "core/capture/PayloadNormalizer.h"

namespace harkwell {

namespace {

// Faults in the whole pages of [start, start + bytes), not past `end`, in one
// call. Only a speed-up: where the kernel lacks it nothing changes.
void populate(char* start, size_t bytes, const char* end) {
    static const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    auto from = (reinterpret_cast<uintptr_t>(start) + page - 1) & ~(page - 1);
    auto to = std::min(reinterpret_cast<uintptr_t>(start) + bytes, reinterpret_cast<uintptr_t>(end)) & ~(page - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

}  // namespace

// Each read of at most one chunk lands right behind the bytes kept so far, in
// static storage: the pages a small payload never reaches cost nothing, and
// the payload is never copied or regrown on its way to the parser. A chunk
// that would take the payload past the limit is dropped.
StandardInput readStandardInput() {
    constexpr size_t limit = PayloadNormalizer::maxPayloadBytes;
    alignas(4096) static char storage[limit + readChunkBytes];
    StandardInput input;
    size_t kept = 0;
    size_t populated = 0;
    for (;;) {
        // Once a whole chunk has come the payload is a large one: fault the
        // next chunk's pages in with one call rather than one trap per page.
        if (kept >= readChunkBytes && kept + readChunkBytes > populated) {
            size_t from = std::max(kept, populated);
            populated = kept + readChunkBytes;
            populate(storage + from, populated - from, storage + sizeof storage);
        }
        ssize_t n = ::read(0, storage + kept, readChunkBytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        auto count = static_cast<size_t>(n);
        if (kept + count <= limit) {
            kept += count;
        } else {
            input.truncated = true;
        }
    }
    input.data = std::string_view(storage, kept);
    return input;
}

// Parsing a large payload grows and frees buffers of up to a few MiB; from
// the heap, freed pages are reused instead of each new buffer faulting in
// fresh mapped pages. Nothing is given back before exit anyway.
void keepFreedMemory() {
    ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
    ::mallopt(M_TOP_PAD, 1 << 20);
}

// The parser's buffers for a large payload come to a few times its size and
// are touched page by page: one fault each, and a TLB miss for nearly every
// page the lexer walks. Growing the heap once, asked to be backed by huge
// pages and populated in a single call, then handed back to malloc (which
// keeps it, see keepFreedMemory) spares most of both.
void prepareHeapFor(size_t payloadBytes) {
    if (payloadBytes < 256 * 1024) return;
    constexpr uintptr_t hugePage = 2 << 20;
    size_t bytes = 6 * payloadBytes + hugePage;
    auto* block = static_cast<char*>(std::malloc(bytes));
    if (!block) return;
    auto from = (reinterpret_cast<uintptr_t>(block) + hugePage - 1) & ~(hugePage - 1);
    auto to = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(hugePage - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    populate(block, bytes, block + bytes);
    std::free(block);
}

}  // namespace harkwell
