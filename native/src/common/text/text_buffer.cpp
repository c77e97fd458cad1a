#include "common/text/text_buffer.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace lq::text {
namespace {

constexpr std::size_t kPage = 4096;
// From this size on the block is offered to the kernel for huge pages: filling hundreds of
// megabytes then takes a few hundred page faults instead of tens of thousands.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t round_up(std::size_t size, std::size_t unit) {
    if (size > static_cast<std::size_t>(-1) - unit) throw std::bad_alloc();
    return (size + unit - 1) / unit * unit;
}

}  // namespace

TextBuffer::TextBuffer(TextBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

TextBuffer::~TextBuffer() { release(); }

// The block is a private anonymous mapping of exactly capacity_ bytes: growing it with mremap
// moves its pages instead of copying them, and new pages are never touched before they are written.
void TextBuffer::reserve(std::size_t wanted) {
    if (wanted <= capacity_) return;
    const std::size_t size = round_up(wanted, wanted >= kHugePage ? kHugePage : kPage);
    void* block = data_ == nullptr
                      ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                      : ::mremap(data_, capacity_, size, MREMAP_MAYMOVE);
    if (block == MAP_FAILED) throw std::bad_alloc();
    if (size >= kHugePage) (void)::madvise(block, size, MADV_HUGEPAGE);  // a hint; refused is fine
    data_ = static_cast<char*>(block);
    capacity_ = size;
}

void TextBuffer::release() {
    if (data_ != nullptr) ::munmap(data_, capacity_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

void TextBuffer::grow(std::size_t more) {
    if (more > static_cast<std::size_t>(-1) - size_) throw std::bad_alloc();
    const std::size_t needed = size_ + more;
    std::size_t next = capacity_ < kPage ? kPage : capacity_ + capacity_ / 2;
    if (next < needed) next = needed;
    reserve(next);
}

}  // namespace lq::text
