// CObject and the run-time class information behind RUNTIME_CLASS and IsKindOf.
#pragma once

#include "win/base.h"

class CObject;

// One per class that declares itself dynamic. The objects are constant-
// initialised aggregates, so classes in any source file can refer to each
// other's information during static initialisation.
struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;
  CObject* (*m_pfnCreateObject)();
  CRuntimeClass* m_pBaseClass;

  // A new object of the class, or NULL when the class cannot be created
  // dynamically.
  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

class CObject {
public:
  static const CRuntimeClass classCObject;

  virtual ~CObject() = default;
  virtual CRuntimeClass* GetRuntimeClass() const;
  BOOL IsKindOf(const CRuntimeClass* pClass) const;

protected:
  CObject() = default;

private:
  // As in MFC, objects are not copied unless a class says how.
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) (const_cast<CRuntimeClass*>(&class_name::class##class_name))

#define DECLARE_DYNAMIC(class_name)                  \
public:                                              \
  static const CRuntimeClass class##class_name;      \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define BF_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, pfnNew)                          \
  constinit const CRuntimeClass class_name::class##class_name = {                                \
      #class_name, static_cast<int>(sizeof(class_name)), 0xFFFF, pfnNew,                        \
      RUNTIME_CLASS(base_class_name)};                                                           \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  BF_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)          \
  CObject* class_name::CreateObject() { return new class_name; } \
  BF_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, class_name::CreateObject)
