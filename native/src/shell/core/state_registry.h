// Typed shared state: one value per type, owned by the registry until it is destroyed.
#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace lq::shell {

class StateRegistry {
public:
    // Keeps `value` under its type. Returns false (and keeps the old one) if the type is taken.
    template <class T>
    bool manage(std::unique_ptr<T> value) {
        std::lock_guard guard(mutex_);
        auto [it, inserted] = values_.try_emplace(std::type_index(typeid(T)), nullptr);
        if (!inserted) return false;
        it->second = std::shared_ptr<void>(std::move(value));
        return true;
    }

    // The registered value of type T, or nullptr. The registry's lock is released on return.
    template <class T>
    T* try_get() const {
        std::lock_guard guard(mutex_);
        auto it = values_.find(std::type_index(typeid(T)));
        return it == values_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace lq::shell
