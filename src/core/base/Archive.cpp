/*
 * Serializes plain values, length-prefixed strings and object graphs into a byte vector, and reads
 * them back. Storing assigns one rising index to each new class and each new object, and loading
 * pushes one m_loadMap entry in the same order, so an index written by WriteObject names the same
 * entry in ReadObject. An object is registered before its Serialize runs, so references to it from
 * inside its own data become back-references. Loading failures throw CArchiveException; LoadObject
 * catches them and deletes the Shared objects.
 */
#include "base/Archive.h"

#include "base/Object.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kBigObjectTag = 0x7FFF;
constexpr std::uint32_t kBigClassTag = 0x80000000u;
constexpr std::uint32_t kMaxSmallIndex = 0x7FFE;
// Nesting bound, so a hostile archive cannot exhaust the stack.
constexpr int kMaxDepth = 512;
} // namespace

CArchive::CArchive() : m_mode(store) {}

CArchive::CArchive(const void* data, std::size_t size) : m_mode(load) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (size) m_data.assign(p, p + size);
    // Entry 0 stands for the null reference, so the first stored index, 1, maps to position 1.
    m_loadMap.resize(1);
}

CArchive::~CArchive() = default;

void CArchive::Fail(CArchiveException::Cause cause, const std::string& what) {
    throw CArchiveException(cause, what);
}

bool CArchive::SaveToFile(const std::string& path) const {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(m_data.data()), std::streamsize(m_data.size()));
    f.close();
    return bool(f);
}

void CArchive::Write(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    m_data.insert(m_data.end(), b, b + n);
}

void CArchive::Read(void* p, std::size_t n) {
    // Nothing is copied and the position does not move when too few bytes remain.
    if (n > Remaining()) Fail(CArchiveException::endOfFile, "archive ends too early");
    if (n) std::memcpy(p, m_data.data() + m_pos, n);
    m_pos += n;
}

std::uint16_t CArchive::ReadWord() {
    std::uint16_t w;
    *this >> w;
    return w;
}

std::uint32_t CArchive::ReadDWord() {
    std::uint32_t d;
    *this >> d;
    return d;
}

void CArchive::WriteCount(std::uint32_t n) {
    // Example: 70000 is written as the word 0xFFFF and then the DWORD 70000; 0xFFFF itself also
    // takes the long form, so the word alone is never ambiguous.
    if (n < 0xFFFF) {
        *this << std::uint16_t(n);
    } else {
        *this << std::uint16_t(0xFFFF) << n;
    }
}

std::uint32_t CArchive::ReadCount() {
    std::uint16_t w = ReadWord();
    return w != 0xFFFF ? w : ReadDWord();
}

CArchive& CArchive::operator>>(bool& v) {
    std::uint8_t b;
    *this >> b;
    v = b != 0;
    return *this;
}

CArchive& CArchive::operator<<(const std::string& s) {
    std::size_t n = s.size();
    // Example: a 300-byte string is written as 0xFF, the word 300, then its bytes.
    if (n < 0xFF) {
        *this << std::uint8_t(n);
    } else {
        *this << std::uint8_t(0xFF);
        if (n < 0xFFFF) {
            *this << std::uint16_t(n);
        } else {
            *this << std::uint16_t(0xFFFF) << std::uint32_t(n);
        }
    }
    Write(s.data(), n);
    return *this;
}

CArchive& CArchive::operator>>(std::string& s) {
    std::uint8_t b;
    *this >> b;
    std::uint32_t n = b;
    if (b == 0xFF) {
        n = ReadWord();
        if (n == 0xFFFF) n = ReadDWord();
    }
    // The length is checked against the remaining bytes before anything is assigned, so a huge
    // declared length fails instead of allocating.
    if (n > Remaining()) Fail(CArchiveException::endOfFile, "string runs past the archive end");
    s.assign(reinterpret_cast<const char*>(m_data.data() + m_pos), n);
    m_pos += n;
    return *this;
}

void CArchive::WriteTag(std::uint32_t index, bool isClass) {
    // Small indices stay below 0x7FFE, so a small class tag is at most 0xFFFD and never collides
    // with the 0xFFFF new-class tag, and an object tag never equals the 0x7FFF prefix.
    if (index < kMaxSmallIndex) {
        *this << std::uint16_t(isClass ? (kClassTag | index) : index);
    } else {
        *this << kBigObjectTag << std::uint32_t(isClass ? (kBigClassTag | index) : index);
    }
}

void CArchive::WriteObject(const CObject* obj) {
    if (!obj) {
        *this << std::uint16_t(0);
        return;
    }
    // An object already written is only referenced by its index; its data is not written again.
    if (auto it = m_storedObjects.find(obj); it != m_storedObjects.end()) {
        WriteTag(it->second, false);
        return;
    }
    const CRuntimeClass* cls = obj->GetRuntimeClass();
    if (auto it = m_storedClasses.find(cls); it != m_storedClasses.end()) {
        WriteTag(it->second, true);
    } else {
        std::string name = cls->m_lpszClassName;
        *this << kNewClassTag << std::uint16_t(cls->m_wSchema) << std::uint16_t(name.size());
        Write(name.data(), name.size());
        // The class takes an index before the object does; e.g. the first object of a new class
        // takes 2 after its class's 1, and a second object of that class is tagged 0x8001 and
        // takes 3.
        m_storedClasses[cls] = m_nextIndex++;
    }
    m_storedObjects[obj] = m_nextIndex++;
    // Serialize is non-const and is used for both directions, so the const is cast away.
    const_cast<CObject*>(obj)->Serialize(*this);
}

CObject* CArchive::ReadObject(const CRuntimeClass* required, Hold hold) {
    std::uint16_t w = ReadWord();
    std::uint32_t index = 0;
    bool isClass = false;
    const CRuntimeClass* cls = nullptr;
    if (w == kNewClassTag) {
        std::uint16_t schema = ReadWord();
        std::uint16_t len = ReadWord();
        std::string name(len, '\0');
        Read(name.data(), len);
        cls = CRuntimeClass::FromName(name);
        if (!cls) Fail(CArchiveException::badClass, "unknown class \"" + name + "\"");
        // A schema of 0xFFFF on the class side always fails, as does any difference from the
        // stored schema.
        if (cls->m_wSchema == 0xFFFF || schema != cls->m_wSchema)
            Fail(CArchiveException::badSchema, "schema mismatch for " + name);
        LoadEntry e;
        e.cls = cls;
        m_loadMap.push_back(e);
    } else {
        if (w == kBigObjectTag) {
            std::uint32_t d = ReadDWord();
            isClass = (d & kBigClassTag) != 0;
            index = d & ~kBigClassTag;
        } else {
            isClass = (w & kClassTag) != 0;
            index = w & ~kClassTag;
        }
        // A class tag with index 0 is not null here; it reaches entry 0, which has no class, and
        // fails.
        if (!isClass && index == 0) return nullptr;
        if (index >= m_loadMap.size())
            Fail(CArchiveException::badIndex, "reference to an index not yet read");
        const LoadEntry& e = m_loadMap[index];
        if (isClass) {
            if (!e.cls) Fail(CArchiveException::badIndex, "class reference to a non-class");
            cls = e.cls;
        } else {
            if (!e.obj) Fail(CArchiveException::badIndex, "object reference to a non-object");
            // A back-reference in an owning container would give one object two owners.
            if (hold == Hold::Owned)
                Fail(CArchiveException::badIndex, "object stored twice in an owning container");
            if (required && !e.obj->IsKindOf(required))
                Fail(CArchiveException::badClass, "object of an unexpected class");
            return e.obj;
        }
    }
    if (required && !cls->IsDerivedFrom(required))
        Fail(CArchiveException::badClass,
             std::string("object of unexpected class ") + cls->m_lpszClassName);
    // Depth is checked before the object is created, so exceeding the bound leaks nothing.
    if (m_depth >= kMaxDepth) Fail(CArchiveException::tooDeep, "objects nested too deeply");
    CObject* obj = cls->CreateObject();
    if (!obj) Fail(CArchiveException::badClass, "class cannot be created");
    // The entry exists before Serialize, so nested references to this object resolve to it.
    std::size_t slot = m_loadMap.size();
    LoadEntry e;
    e.obj = obj;
    m_loadMap.push_back(e);
    if (hold == Hold::Shared) m_orphans.push_back(obj);
    ++m_depth;
    try {
        obj->Serialize(*this);
    } catch (...) {
        --m_depth;
        // The entry is cleared and the pointer removed from the orphans before the delete, so
        // neither a later lookup nor DeleteOrphans sees the freed object.
        m_loadMap[slot].obj = nullptr;
        if (hold == Hold::Shared) std::erase(m_orphans, obj);
        delete obj;
        throw;
    }
    --m_depth;
    return obj;
}

void CArchive::DeleteOrphans() {
    std::vector<CObject*> orphans;
    // Swapping first leaves m_orphans empty even while the deletes run.
    orphans.swap(m_orphans);
    for (CObject* o : orphans)
        delete o;
    // All object entries are cleared, since those objects may have been deleted.
    for (LoadEntry& e : m_loadMap)
        e.obj = nullptr;
}

int StoreObject(const std::string& path, const CObject* obj) {
    CArchive ar;
    ar << obj;
    return ar.SaveToFile(path) ? 1 : 0;
}

int LoadObject(const void* data, std::size_t size, CObject*& out, const CRuntimeClass* required) {
    out = nullptr;
    CArchive ar(data, size);
    try {
        out = ar.ReadObject(required);
        return 1;
    } catch (const std::exception&) {
        ar.DeleteOrphans();
        return 0;
    }
}

int LoadObject(const std::string& path, CObject*& out, const CRuntimeClass* required) {
    out = nullptr;
    std::ifstream f(path, std::ios::binary);
    if (!f) return 0;
    // An empty or unreadable file gives no bytes, which the first read rejects as endOfFile.
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return LoadObject(bytes.data(), bytes.size(), out, required);
}
