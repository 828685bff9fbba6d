// Run-time class information: class names, dynamic creation, kind-of tests and
// the schema number archives store beside each class.
#pragma once
#include "base/Export.h"
#include <string>

class CObject;
class CArchive;

// Each class has exactly one static record. Records are compared by address, never by name.
struct VOK_API CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    // 0xFFFF marks a class defined without a schema, through IMPLEMENT_DYNAMIC or
    // IMPLEMENT_DYNCREATE.
    unsigned m_wSchema;
    // Null unless the class was implemented with IMPLEMENT_DYNCREATE or IMPLEMENT_SERIAL.
    CObject* (*m_pfnCreateObject)();
    // Null only for CObject, which ends every chain.
    const CRuntimeClass* m_pBaseClass;

    // A new object of this class, or null when the class has no default creation.
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    // Registered class by name (classes register when their IMPLEMENT_ macro runs).
    static const CRuntimeClass* FromName(const std::string& name);
};

// Registers a class at static-initialisation time.
struct VOK_API CRuntimeClassRegistrar {
    explicit CRuntimeClassRegistrar(const CRuntimeClass* cls);
};

class VOK_API CObject {
  public:
    virtual ~CObject() = default;
    // Each DECLARE_DYNAMIC class overrides this to return its own record, which is what IsKindOf
    // relies on.
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* cls) const;
    virtual void Serialize(CArchive& ar);
    static const CRuntimeClass classCObject;
};

// Yields the address of the class's static record; for example, RUNTIME_CLASS(CObArray) is
// &CObArray::classCObArray.
#define RUNTIME_CLASS(cls) (&cls::class##cls)

// Leaves the class in a public section, so members written after the macro are public unless
// another access specifier follows.
#define DECLARE_DYNAMIC(cls)                                                                       \
  public:                                                                                          \
    static const CRuntimeClass class##cls;                                                         \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(cls)                                                                     \
    DECLARE_DYNAMIC(cls)                                                                           \
    static CObject* CreateObject();

// Declares nothing beyond DECLARE_DYNCREATE; the schema number is given only to IMPLEMENT_SERIAL.
#define DECLARE_SERIAL(cls) DECLARE_DYNCREATE(cls)

// Builds the record from the stringised class name, the object size, the schema, the creation
// function and the base record. A file-local static registrar then enters the record in the
// registry.
#define VOK_IMPLEMENT_RUNTIMECLASS(cls, base, schema, create)                                      \
    const CRuntimeClass cls::class##cls = {#cls, int(sizeof(cls)), schema, create,                 \
                                           RUNTIME_CLASS(base)};                                   \
    static CRuntimeClassRegistrar s_register_##cls(&cls::class##cls);                              \
    const CRuntimeClass* cls::GetRuntimeClass() const { return RUNTIME_CLASS(cls); }

// Such classes cannot be created by name: CreateObject returns null for them.
#define IMPLEMENT_DYNAMIC(cls, base) VOK_IMPLEMENT_RUNTIMECLASS(cls, base, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(cls, base)                                                             \
    CObject* cls::CreateObject() { return new cls; }                                               \
    VOK_IMPLEMENT_RUNTIMECLASS(cls, base, 0xFFFF, cls::CreateObject)

// The schema is stored in the record; for example, IMPLEMENT_SERIAL(CObArray, CObject, 0) gives
// CObArray schema 0.
#define IMPLEMENT_SERIAL(cls, base, schema)                                                        \
    CObject* cls::CreateObject() { return new cls; }                                               \
    VOK_IMPLEMENT_RUNTIMECLASS(cls, base, schema, cls::CreateObject)
