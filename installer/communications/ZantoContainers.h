// The two owning containers of netcomm: an ordered vector of element pointers and an ordered
// map from a key to a value pointer. Both delete what they remove; their destructors free only
// their own storage, so an owner empties them with RemoveAll first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

template <class T> class CZantoVector {
public:
    // What the removals answer for an index or pointer that is not there.
    static constexpr size_t npos = SIZE_MAX;

    CZantoVector() = default;
    CZantoVector(const CZantoVector&) = delete;
    CZantoVector& operator=(const CZantoVector&) = delete;
    virtual ~CZantoVector() = default;

    void AddItem(T*& item) { m_items.push_back(item); }
    // index <= GetSize().
    size_t InsertItem(T*& item, size_t index) {
        m_items.insert(m_items.begin() + std::ptrdiff_t(index), item);
        return index;
    }
    // index < GetSize().
    T*& GetItem(size_t index) { return m_items[index]; }
    size_t GetSize() const { return m_items.size(); }
    size_t RemoveItem(size_t index) {
        if (index >= m_items.size()) return npos;
        delete m_items[index];
        m_items.erase(m_items.begin() + std::ptrdiff_t(index));
        return index;
    }
    size_t RemoveItem(T*& item) {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i] == item) return RemoveItem(i);
        return npos;
    }
    void RemoveAll() {
        for (T* item : m_items) delete item;
        m_items.clear();
    }

private:
    std::vector<T*> m_items;
};

template <class K, class V, class Cmp> class CZantoMap {
public:
    static constexpr size_t npos = SIZE_MAX;

    CZantoMap() = default;
    CZantoMap(const CZantoMap&) = delete;
    CZantoMap& operator=(const CZantoMap&) = delete;
    virtual ~CZantoMap() = default;

    // False, storing nothing, when the key is present: the caller keeps the value then.
    bool InsertItem(const K& key, V* value) { return m_items.emplace(key, value).second; }
    V* GetItem(const K& key) const {
        auto it = m_items.find(key);
        return it == m_items.end() ? nullptr : it->second;
    }
    // The index-th value in key order, or null.
    V* GetItem(size_t index) const {
        if (index >= m_items.size()) return nullptr;
        auto it = m_items.begin();
        std::advance(it, std::ptrdiff_t(index));
        return it->second;
    }
    bool FindItem(const K& key) const { return m_items.count(key) != 0; }
    size_t GetSize() const { return m_items.size(); }
    void RemoveItem(const K& key) {
        auto it = m_items.find(key);
        if (it == m_items.end()) return;
        V* value = it->second;
        m_items.erase(it);
        delete value;
    }
    size_t RemoveItem(size_t index) {
        if (index >= m_items.size()) return npos;
        auto it = m_items.begin();
        std::advance(it, std::ptrdiff_t(index));
        V* value = it->second;
        m_items.erase(it);
        delete value;
        return index;
    }
    void RemoveAll() {
        for (auto& [key, value] : m_items) delete value;
        m_items.clear();
    }

private:
    std::map<K, V*, Cmp> m_items;
};
