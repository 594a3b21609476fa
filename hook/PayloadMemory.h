#pragma once
// Where the hook's payload and the parser's buffers live. Nothing here changes
// what the program does; it only spares page faults and TLB misses, which
// are most of the cost of a large payload, and keeps a small payload from
// touching memory it does not need.

#include <cstddef>
#include <string_view>

namespace harkwell {

// Every read of standard input asks for at most this many bytes.
constexpr size_t readChunkBytes = 65536;

struct StandardInput {
    // The bytes kept, in static storage that lasts until the program ends.
    std::string_view data;
    // A chunk was dropped because it would have taken `data` past the limit.
    bool truncated = false;
};

// Reads standard input to its end, keeping at most
// PayloadNormalizer::maxPayloadBytes (see StandardInput). Reading goes on
// past the limit so the agent's write never meets a closed pipe.
StandardInput readStandardInput();

// Sets the allocator to keep freed memory on the heap. Call first thing.
void keepFreedMemory();

// Readies the heap for normalizing a payload of `payloadBytes`; small
// payloads skip this.
void prepareHeapFor(size_t payloadBytes);

}  // namespace harkwell
