// A growable byte buffer for texts of hundreds of megabytes (the backup document). It lives in a
// memory mapping of its own, which grows by moving its pages instead of copying them, so growing
// never holds the old and the new block side by side; new room is never zero-filled by hand.
// Running out of memory throws std::bad_alloc, as a std::string would.
#pragma once

#include <cstddef>
#include <string_view>

namespace lq::text {

class TextBuffer {
public:
    TextBuffer() = default;
    TextBuffer(TextBuffer&& other) noexcept;
    TextBuffer& operator=(TextBuffer&& other) noexcept;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    ~TextBuffer();

    const char* data() const { return data_; }
    char* data() { return data_; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {data_, size_}; }

    // Makes room for at least `wanted` bytes in all (never shrinks).
    void reserve(std::size_t wanted);
    // The size becomes `size` (<= capacity()); bytes written past the old size stay as written.
    void set_size(std::size_t size) { size_ = size; }
    // Empties the text and keeps the memory for the next one.
    void clear() { size_ = 0; }
    // Empties the text and gives its memory back.
    void release();

    void append(std::string_view bytes) {
        if (capacity_ - size_ < bytes.size()) grow(bytes.size());
        if (!bytes.empty()) __builtin_memcpy(data_ + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
    }
    void push_back(char c) {
        if (size_ == capacity_) grow(1);
        data_[size_++] = c;
    }

private:
    void grow(std::size_t more);

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace lq::text
