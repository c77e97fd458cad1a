#include "common/memory/freed_memory_reuse.h"

#include <malloc.h>

namespace lq::memory {
namespace {

constexpr int kLargestHeapBlock = 32 << 20;  // 32 MiB, glibc's own upper bound for this setting
constexpr int kFreeTopBeforeTrim = 256 << 20;

}  // namespace

bool keep_freed_memory_for_reuse() {
    const bool mapped = mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) == 1;
    const bool trimmed = mallopt(M_TRIM_THRESHOLD, kFreeTopBeforeTrim) == 1;
    return mapped && trimmed;
}

}  // namespace lq::memory
