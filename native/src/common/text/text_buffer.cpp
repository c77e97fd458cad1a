#include "common/text/text_buffer.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace lq::text {

TextBuffer::TextBuffer(TextBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept {
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

TextBuffer::~TextBuffer() { std::free(data_); }

void TextBuffer::reserve(std::size_t wanted) {
    if (wanted <= capacity_) return;
    void* moved = std::realloc(data_, wanted);
    if (moved == nullptr) throw std::bad_alloc();
    data_ = static_cast<char*>(moved);
    capacity_ = wanted;
}

void TextBuffer::release() {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

void TextBuffer::grow(std::size_t more) {
    if (more > static_cast<std::size_t>(-1) - size_) throw std::bad_alloc();
    const std::size_t needed = size_ + more;
    std::size_t next = capacity_ < 4096 ? 4096 : capacity_ + capacity_ / 2;
    if (next < needed) next = needed;
    reserve(next);
}

}  // namespace lq::text
