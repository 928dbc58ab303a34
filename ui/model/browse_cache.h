#pragma once

#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

namespace kavelo::viewer {

// Values by key, at most limit bytes of them: putting a value past the
// limit drops the least recently used ones first. Each value's size is
// told when it is put. A value larger than the whole limit is not kept.
template <class Key, class Value>
class LruCache {
public:
    explicit LruCache(std::size_t limit) : limit_(limit) {}

    std::size_t limit() const { return limit_; }
    std::size_t bytes() const { return bytes_; }
    std::size_t size() const { return entries_.size(); }
    bool Contains(const Key& key) const { return index_.count(key) != 0; }

    // The value, now the most recently used; null when there is none.
    const Value* Get(const Key& key) {
        const auto found = index_.find(key);
        if (found == index_.end()) return nullptr;
        entries_.splice(entries_.begin(), entries_, found->second);
        return &found->second->value;
    }

    void Put(const Key& key, Value value, std::size_t bytes) {
        Remove(key);
        if (bytes > limit_) return;
        entries_.push_front({key, std::move(value), bytes});
        index_[key] = entries_.begin();
        bytes_ += bytes;
        while (bytes_ > limit_) {
            bytes_ -= entries_.back().bytes;
            index_.erase(entries_.back().key);
            entries_.pop_back();
        }
    }

    void Remove(const Key& key) {
        const auto found = index_.find(key);
        if (found == index_.end()) return;
        bytes_ -= found->second->bytes;
        entries_.erase(found->second);
        index_.erase(found);
    }

    void Clear() {
        entries_.clear();
        index_.clear();
        bytes_ = 0;
    }

private:
    struct Entry {
        Key key;
        Value value;
        std::size_t bytes;
    };
    std::size_t limit_;
    std::size_t bytes_ = 0;
    std::list<Entry> entries_;  // the most recently used first
    std::unordered_map<Key, typename std::list<Entry>::iterator> index_;
};

}  // namespace kavelo::viewer
