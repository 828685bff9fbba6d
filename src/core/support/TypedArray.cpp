/*
 * Byte storage for fixed-size elements: each size change frees the block and then allocates count
 * × element size zeroed bytes, and copies move raw bytes with memmove, limited to both arrays'
 * sizes. A failed or refused allocation frees the storage, shows a message and returns 0.
 */
#include "support/TypedArray.h"

#include "base/MessageBox.h"

#include <algorithm>
#include <cstring>
#include <new>

BASE_ARRAY::BASE_ARRAY(int32_t count, int32_t elemSize) : m_nElemSize(elemSize) {
    if (count > 0) SetSize(count);
}

BASE_ARRAY::BASE_ARRAY(const BASE_ARRAY& other) : m_nElemSize(other.m_nElemSize) {
    // The copy is made only when the allocation succeeded; otherwise the new array stays empty.
    if (other.m_nCount > 0 && SetSize(other.m_nCount)) CopyFrom(other);
}

BASE_ARRAY::BASE_ARRAY(BASE_ARRAY&& other) noexcept
    : m_pData(other.m_pData), m_nElemSize(other.m_nElemSize), m_nCount(other.m_nCount) {
    other.m_pData = nullptr;
    other.m_nCount = 0;
}

BASE_ARRAY::~BASE_ARRAY() {
    Free();
}

BASE_ARRAY& BASE_ARRAY::operator=(const BASE_ARRAY& other) {
    if (this == &other) return *this;
    // SetSize discards the contents, so it runs only when the counts differ; CopyFrom then
    // overwrites the bytes both arrays share.
    if (m_nCount != other.m_nCount) SetSize(other.m_nCount);
    CopyFrom(other);
    return *this;
}

BASE_ARRAY& BASE_ARRAY::operator=(BASE_ARRAY&& other) noexcept {
    if (this == &other) return *this;
    if (m_nElemSize != other.m_nElemSize) {
        // Different element sizes cannot share storage: copy instead.
        return *this = static_cast<const BASE_ARRAY&>(other);
    }
    Free();
    SwapStorage(other);
    return *this;
}

int BASE_ARRAY::FailAllocation() {
    Free();
    AfxMessageBox("Memory Allocation Error", MB_OK);
    return 0;
}

int BASE_ARRAY::SetSize(int32_t count) {
    Free();
    if (count < 1) return 1;
    int64_t bytes = int64_t(count) * m_nElemSize;
    // Sizes above INT32_MAX bytes are refused like a failed allocation, since GetByteSize is
    // int32_t: 600000000 four-byte elements would be 2.4e9 bytes.
    if (bytes > INT32_MAX) bytes = -1;
    uint8_t* p = bytes < 0 ? nullptr : new (std::nothrow) uint8_t[size_t(bytes)];
    if (!p) return FailAllocation();
    std::memset(p, 0, size_t(bytes));
    m_pData = p;
    m_nCount = count;
    return 1;
}

void BASE_ARRAY::Free() {
    delete[] m_pData;
    m_pData = nullptr;
    m_nCount = 0;
}

void BASE_ARRAY::Zero() {
    if (m_pData) std::memset(m_pData, 0, size_t(GetByteSize()));
}

void BASE_ARRAY::CopyFrom(const BASE_ARRAY& other) {
    if (!m_pData || !other.m_pData) return;
    // Counts are multiplied in 64 bits; with unequal element sizes, the cap to other's byte size
    // keeps the read inside other.
    int64_t n = int64_t(std::min(m_nCount, other.m_nCount)) * m_nElemSize;
    n = std::min<int64_t>(n, other.GetByteSize());
    if (n > 0 && m_pData != other.m_pData) std::memmove(m_pData, other.m_pData, size_t(n));
}

int BASE_ARRAY::CopyAt(const BASE_ARRAY& other, int32_t index) {
    int64_t offset = int64_t(index) * m_nElemSize;
    int64_t n = other.GetByteSize();
    int complete = 1;
    if (offset < 0) return 0;
    if (offset + n > GetByteSize()) {
        // With 10 four-byte elements (40 bytes) and a 12-byte other at index 8, offset is 32, n is
        // cut to 8 and the result is 0.
        n = GetByteSize() - offset;
        complete = 0;
    }
    if (n > 0 && m_pData && other.m_pData) std::memmove(m_pData + offset, other.m_pData, size_t(n));
    return complete;
}

bool BASE_ARRAY::IsEqual(const BASE_ARRAY& other) const {
    int32_t n = GetByteSize();
    if (n <= 0) return true;
    if (other.GetByteSize() < n || !other.m_pData) return false;
    return std::memcmp(m_pData, other.m_pData, size_t(n)) == 0;
}

void BASE_ARRAY::SwapStorage(BASE_ARRAY& other) noexcept {
    std::swap(m_pData, other.m_pData);
    std::swap(m_nCount, other.m_nCount);
}
