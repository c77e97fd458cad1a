// A list of records whose texts come from one arena that the list owns. A list of a hundred
// thousand rows then costs a few large allocations for its texts instead of one per text, and
// the arena is freed in one piece, after the records that point into it.
//
// A record's texts are std::pmr strings made with texts(). Copying a record out of the list
// copies its texts into ordinary memory (a pmr string's copy does not keep the arena), so a copy
// may outlive the list; a record moved out must not.
#pragma once

#include <memory>
#include <memory_resource>
#include <utility>
#include <vector>

namespace lq::memory {

template <class Record>
class ArenaList {
public:
    ArenaList() : texts_(std::make_unique<std::pmr::monotonic_buffer_resource>()) {}
    ArenaList(ArenaList&&) noexcept = default;
    // Assigning would free this list's arena before the records that point into it.
    ArenaList& operator=(ArenaList&&) = delete;
    ArenaList(const ArenaList&) = delete;
    ArenaList& operator=(const ArenaList&) = delete;

    // The allocator of the records' texts (not to be used on a list that was moved from).
    std::pmr::polymorphic_allocator<char> texts() const { return texts_.get(); }

    std::vector<Record>& records() { return records_; }
    const std::vector<Record>& records() const { return records_; }

    // The records made from these by `make`, one for one and in order. Texts moved into the new
    // records stay where they are: the new list takes the arena over. This list is left empty,
    // as a moved-from list.
    template <class To, class Make>
    ArenaList<To> convert(Make make) && {
        ArenaList<To> converted(std::move(texts_));
        converted.records_.reserve(records_.size());
        for (Record& record : records_) converted.records_.push_back(make(std::move(record)));
        records_ = {};
        return converted;
    }

private:
    template <class>
    friend class ArenaList;
    explicit ArenaList(std::unique_ptr<std::pmr::monotonic_buffer_resource> texts) : texts_(std::move(texts)) {}

    // Declared first, so destroyed last: the records go while their texts are still there.
    std::unique_ptr<std::pmr::monotonic_buffer_resource> texts_;
    std::vector<Record> records_;
};

}  // namespace lq::memory
