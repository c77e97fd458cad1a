// How the process's allocator treats the memory of large replies and reports once they are
// freed. By default glibc gives blocks of 128 KiB and more straight back to the system, and
// trims the heap as soon as 128 KiB lie free at its top; each large reply then touches fresh
// pages again, and a page fault costs far more than the copy into the page. Kept for reuse, the
// memory of one report serves the next one.
#pragma once

namespace lq::memory {

// Blocks of up to 32 MiB come from the heap and are reused once freed; the heap is trimmed only
// when more than 256 MiB lie free at its top. The peak stays what the largest request needs.
// Call it once at start-up, before any other thread starts. Answers false when the
// allocator refused a setting (it then keeps its defaults, which are correct, only slower).
bool keep_freed_memory_for_reuse();

}  // namespace lq::memory
