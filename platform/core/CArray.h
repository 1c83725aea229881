// Growable array with the operations the program uses; backed by std::vector.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/CString.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
public:
    int GetSize() const { return static_cast<int>(m_data.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_data.empty(); }
    int GetUpperBound() const { return GetSize() - 1; }
    void SetSize(int n) { m_data.resize(n > 0 ? size_t(n) : 0); }

    const TYPE& GetAt(int i) const { return m_data.at(size_t(i)); }
    TYPE& GetAt(int i) { return m_data.at(size_t(i)); }
    TYPE& ElementAt(int i) { return m_data.at(size_t(i)); }
    void SetAt(int i, ARG_TYPE v) { m_data.at(size_t(i)) = v; }
    const TYPE& operator[](int i) const { return m_data.at(size_t(i)); }
    TYPE& operator[](int i) { return m_data.at(size_t(i)); }
    const TYPE* GetData() const { return m_data.data(); }
    TYPE* GetData() { return m_data.data(); }

    int Add(ARG_TYPE v) { m_data.push_back(v); return GetSize() - 1; }
    void InsertAt(int i, ARG_TYPE v) { m_data.insert(m_data.begin() + i, v); }
    void RemoveAt(int i, int count = 1)
    {
        if (i < 0 || count <= 0 || i >= GetSize()) return;
        size_t end = std::min(m_data.size(), size_t(i) + size_t(count));
        m_data.erase(m_data.begin() + i, m_data.begin() + std::ptrdiff_t(end));
    }
    void RemoveAll() { m_data.clear(); }
    void Copy(const CArray& other) { m_data = other.m_data; }
    int Append(const CArray& other)
    {
        int at = GetSize();
        m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
        return at;
    }

    auto begin() { return m_data.begin(); }
    auto end() { return m_data.end(); }
    auto begin() const { return m_data.begin(); }
    auto end() const { return m_data.end(); }

private:
    std::vector<TYPE> m_data;
};

typedef CArray<CString, const CString&> CStringArray;
