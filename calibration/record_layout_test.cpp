// Layout of the calibration record and of the keyed text store, both shared with the host.
// Compiled with -m32, where the documented offsets hold (a wide string object is 24 bytes, a
// growable array 12 and a CString 4 there); on 64-bit it checks the field order.
#include <cstddef>

#include "calibration/ini_file.h"
#include "platform/cstring.h"
#include "record/galvo_cal_record.h"

#if defined(__i386__)
// The 32-bit check is exact, and a failure message names the field, for example "tagStack.k".
#define AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)
#else
// Only a lower bound: pointers, strings and arrays grow on 64-bit and push later fields back, so
// an offset may exceed the 32-bit one but not fall below it.
#define AT(type, field, offset) static_assert(offsetof(type, field) >= (offset), #type "." #field)
#endif

// Four 8-byte fields with no padding and no pointer among them, so the size is the same on both
// builds.
static_assert(sizeof(tagCalPoint) == 32);
static_assert(sizeof(tagPOINTF) == 8);
AT(tagCalPoint, xNominal, 0);
AT(tagCalPoint, yNominal, 8);
AT(tagCalPoint, xMeasured, 16);
AT(tagCalPoint, yMeasured, 24);

AT(tagStack, order, 0);
AT(tagStack, grid, 4);
AT(tagStack, Points, 8);
// Points starts at 8 and takes 12 bytes, ending at 20; the next field sits at 24, a multiple of 8.
// By default gcc aligns a double member to only 4 bytes under -m32, so this gap depends on how the
// record declares its alignment.
AT(tagStack, AxisXL, 24);
AT(tagStack, AxisXR, 32);
AT(tagStack, AxisYT, 40);
AT(tagStack, AxisYB, 48);
AT(tagStack, OX, 56);
AT(tagStack, OY, 64);
AT(tagStack, SXL, 72);
AT(tagStack, SXR, 80);
AT(tagStack, SXAux, 88);
AT(tagStack, SYT, 96);
AT(tagStack, SYB, 104);
AT(tagStack, SYAux, 112);
AT(tagStack, TXL, 120);
AT(tagStack, TXR, 128);
AT(tagStack, TYT, 136);
AT(tagStack, TYB, 144);
AT(tagStack, PLX, 152);
AT(tagStack, PLY, 160);
AT(tagStack, Y2XAngle, 168);
// The distance to the next field fixes the array length: 336 - 176 = 160 bytes is 20 doubles, and
// s up to LineCount is 64 bytes, 8 doubles.
AT(tagStack, k, 176);
AT(tagStack, s, 336);
AT(tagStack, LineCount, 400);
AT(tagStack, XT, 404);
AT(tagStack, YT, 416);
AT(tagStack, XA, 428);
AT(tagStack, YA, 440);
AT(tagStack, XR, 452);
AT(tagStack, YR, 464);

AT(GalvoCalRecord, caltype, 0);
AT(GalvoCalRecord, nStack, 4);
AT(GalvoCalRecord, WorkSize, 8);
AT(GalvoCalRecord, ValSize, 16);
AT(GalvoCalRecord, EngineParam, 24);
AT(GalvoCalRecord, TagSize, 32);
// Three 32-bit integers: 40 + 12 = 52, where order follows.
AT(GalvoCalRecord, EngineInts, 40);
AT(GalvoCalRecord, order, 52);
AT(GalvoCalRecord, EngineReals, 56);
// Adjust and AdjustSaved both span 64 bytes, eight doubles, which the element-by-element restore
// in CUtil::InitCalPara relies on.
AT(GalvoCalRecord, Adjust, 96);
AT(GalvoCalRecord, bRestoreAdjust, 160);
AT(GalvoCalRecord, EngineText, 164);
AT(GalvoCalRecord, AdjustSaved, 192);
AT(GalvoCalRecord, EngineInt, 256);
AT(GalvoCalRecord, LineCount, 260);
AT(GalvoCalRecord, XT, 264);
AT(GalvoCalRecord, YT, 276);
AT(GalvoCalRecord, XA, 288);
AT(GalvoCalRecord, YA, 300);
AT(GalvoCalRecord, XR, 312);
AT(GalvoCalRecord, YR, 324);
AT(GalvoCalRecord, Stacks, 336);

#if defined(__i386__)
// YR ends at 464 + 12 = 476, and 4 bytes of tail padding bring the size to a multiple of 8, so
// stacks in an array stay aligned.
static_assert(sizeof(tagStack) == 480);
// Seven stacks follow the 336-byte head: 336 + 7 * 480 = 3696.
static_assert(sizeof(GalvoCalRecord) == 3696);
#endif

// CIniFile: the table of virtual operations, m_strDir, m_strPath, m_hLock, m_bLoaded (3 bytes of
// padding), and the section map as root pointer and element count; 28 bytes.
struct CIniFileLayout {
  // CIniFile has virtual functions, so offsetof on it is only conditionally supported by the
  // standard; gcc and clang accept it.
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
// Seven pointer-sized slots: the flag is padded to a full one, and the map takes two.
static_assert(sizeof(CIniFile) == 7 * sizeof(void*));
#endif

// Every check is settled at compile time, so building this program is the test and running it adds
// nothing.
int main() {
  return 0;
}
