#include "common/memory/freed_memory_reuse.h"

#include <malloc.h>

#include <cstddef>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace lq::memory {
namespace {

// A block of the size of a large report's reply comes from the heap once the setting holds,
// and its memory stays with the process when it is freed, ready for the next one. With glibc's
// defaults the same block is mapped on its own and handed back to the system on free.
TEST(FreedMemoryReuse, LargeBlocksComeFromTheHeapAndStayThereOnceFreed) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer replaces the allocator and refuses its settings";
#endif
    ASSERT_TRUE(keep_freed_memory_for_reuse());
    constexpr std::size_t kReplySize = 24u << 20;

    const auto mapped_before = mallinfo2().hblkhd;
    auto block = std::make_unique<char[]>(kReplySize);
    std::memset(block.get(), 'x', kReplySize);  // touched, as a reply's text is
    EXPECT_EQ(mallinfo2().hblkhd, mapped_before) << "the block was mapped on its own";

    block.reset();
    EXPECT_GE(mallinfo2().fordblks, kReplySize) << "the freed block went back to the system";
}

}  // namespace
}  // namespace lq::memory
