// Growable array with the operations the program uses; backed by std::vector.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/CString.h"

// Keeps an MFC-style interface over a std::vector, with sizes and indexes as int. Every indexed
// read goes through at(), so a bad index throws std::out_of_range instead of reading past the end.
// Add returns the new element's index. RemoveAt ignores a negative or too large start and a
// non-positive count, and cuts a count that runs past the end: on five elements, RemoveAt(3, 10)
// removes two.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
public:
    int GetSize() const { return static_cast<int>(m_data.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_data.empty(); }

    const TYPE& GetAt(int i) const { return m_data.at(size_t(i)); }
    TYPE& GetAt(int i) { return m_data.at(size_t(i)); }
    const TYPE& operator[](int i) const { return m_data.at(size_t(i)); }
    TYPE& operator[](int i) { return m_data.at(size_t(i)); }
    const TYPE* GetData() const { return m_data.data(); }
    TYPE* GetData() { return m_data.data(); }

    int Add(ARG_TYPE v) { m_data.push_back(v); return GetSize() - 1; }
    void RemoveAt(int i, int count = 1)
    {
        if (i < 0 || count <= 0 || i >= GetSize()) return;
        size_t end = std::min(m_data.size(), size_t(i) + size_t(count));
        m_data.erase(m_data.begin() + i, m_data.begin() + std::ptrdiff_t(end));
    }
    void Copy(const CArray& other) { m_data = other.m_data; }

    auto begin() { return m_data.begin(); }
    auto end() { return m_data.end(); }
    auto begin() const { return m_data.begin(); }
    auto end() const { return m_data.end(); }

private:
    std::vector<TYPE> m_data;
};

typedef CArray<CString, const CString&> CStringArray;
