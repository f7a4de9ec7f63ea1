// Run-time class information, for the dialog classes that carry it: a class that says
// DECLARE_DYNAMIC(CName) in its declaration and IMPLEMENT_DYNAMIC(CName, CBase) in one source file
// has a static CRuntimeClass classCName (its name, its size and its base's record), GetThisClass
// and the virtual GetRuntimeClass; CWnd::IsKindOf walks the chain of base records. The records
// are constants: any thread may read them.
#pragma once

#include "framework/framework_api.h"
#include "framework/win_types.h"

struct ORV_FRAMEWORK_API CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;               // 0xFFFF: not serialisable
  CRuntimeClass* m_pBaseClass;  // null for the root

  // True when this class is base or derives from it.
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)       \
 public:                                  \
  static CRuntimeClass class##class_name; \
  static CRuntimeClass* GetThisClass();   \
  CRuntimeClass* GetRuntimeClass() const override;

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                      \
  CRuntimeClass class_name::class##class_name = {#class_name, sizeof(class_name), 0xFFFF,   \
                                                 &base_class_name::class##base_class_name}; \
  CRuntimeClass* class_name::GetThisClass() {                                               \
    return &class_name::class##class_name;                                                  \
  }                                                                                         \
  CRuntimeClass* class_name::GetRuntimeClass() const {                                      \
    return &class_name::class##class_name;                                                  \
  }
