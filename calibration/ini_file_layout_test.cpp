// Layout of the keyed text store, which the host shares: compiled in every build and, by CTest,
// for 32-bit Linux and 32-bit Windows, where the documented 28 bytes hold (a CString is 4 bytes
// there); on 64-bit it checks the field order.
#include <cstddef>

#include "calibration/ini_file.h"
#include "platform/cstring.h"

// CIniFile: the table of virtual operations, m_strDir, m_strPath, m_hLock, m_bLoaded (3 bytes of
// padding), and the section map as root pointer and element count; 28 bytes.
struct CIniFileLayout {
  static constexpr size_t kDir = offsetof(CIniFile, m_strDir);
  static constexpr size_t kPath = offsetof(CIniFile, m_strPath);
  static constexpr size_t kLock = offsetof(CIniFile, m_hLock);
  static constexpr size_t kLoaded = offsetof(CIniFile, m_bLoaded);
  static constexpr size_t kSections = offsetof(CIniFile, m_Sections);
  static constexpr size_t kRoot = offsetof(CIniFile::SectionMap, root);
  static constexpr size_t kCount = offsetof(CIniFile::SectionMap, count);
  static constexpr size_t kMapSize = sizeof(CIniFile::SectionMap);
  static constexpr bool kLockIsAHandle = sizeof(CIniFile::m_hLock) == sizeof(void*);
  static constexpr bool kLoadedIsABool = sizeof(CIniFile::m_bLoaded) == 1;
};
static_assert(CIniFileLayout::kLockIsAHandle && CIniFileLayout::kLoadedIsABool);
static_assert(CIniFileLayout::kRoot == 0 && CIniFileLayout::kCount == sizeof(void*));
#if defined(__i386__)
static_assert(sizeof(CString) == 4);
static_assert(CIniFileLayout::kDir == 4 && CIniFileLayout::kPath == 8);
static_assert(CIniFileLayout::kLock == 12 && CIniFileLayout::kLoaded == 16);
static_assert(CIniFileLayout::kSections == 20 && CIniFileLayout::kMapSize == 8);
static_assert(sizeof(CIniFile) == 28);
#else
static_assert(sizeof(CString) == sizeof(void*));
static_assert(CIniFileLayout::kDir < CIniFileLayout::kPath &&
              CIniFileLayout::kPath < CIniFileLayout::kLock &&
              CIniFileLayout::kLock < CIniFileLayout::kLoaded &&
              CIniFileLayout::kLoaded < CIniFileLayout::kSections);
static_assert(sizeof(CIniFile) == 7 * sizeof(void*));
#endif

int main() {
  return 0;
}
