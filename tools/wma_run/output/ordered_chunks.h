// Making a long output on several threads while keeping its order: chunk
// i is made on whichever worker thread is free, and the chunks reach the
// sink one by one in the order of their numbers, from the calling thread.
#ifndef WMA_TOOLS_WMA_RUN_OUTPUT_ORDERED_CHUNKS_H_
#define WMA_TOOLS_WMA_RUN_OUTPUT_ORDERED_CHUNKS_H_

#include <cstddef>
#include <functional>
#include <string>

#include "tools/wma_run/output/byte_sink.h"

// Makes chunks 0 to count - 1 with make(i, out), which appends chunk i to
// out (empty, but perhaps with the room of a chunk written before), on
// workers threads, and writes each to sink in order; written(i) is
// called on the calling thread after chunk i is written. At most twice as
// many chunks as workers are held at a time. make may run on any of the
// workers and must be safe to call from several at once. When fewer
// threads than workers can start, the chunks are made on those that did.
// A worker whose make throws std::bad_alloc hands its chunk back and stops:
// the others make it and the rest. Once no worker is left (none started,
// or every one ran out of memory), the calling thread makes the chunks not
// yet made, one after the other; out of memory there, it lets go of the
// room kept for workers and of the later chunks they made, and tries once
// more.
// REQUIRES: workers >= 1.
// Throws what sink throws, what make throws on the calling thread (its
// std::bad_alloc included), and what make throws on a worker but
// std::bad_alloc; each once every worker has stopped.
void WriteChunksInOrder(std::size_t count, unsigned workers, const std::function<void(std::size_t, std::string&)>& make,
                        CByteSink& sink, const std::function<void(std::size_t)>& written);

#endif  // WMA_TOOLS_WMA_RUN_OUTPUT_ORDERED_CHUNKS_H_
