// Layout of the calibration record, which the host's card record holds and the engine reads by
// address. Compiled in every build (64-bit) and, by CTest, for 32-bit Linux and 32-bit Windows.
// The 32-bit offsets are the documented ones (a wide string object is 24 bytes and a growable
// array 12 there); the 64-bit ones were measured with g++ 12 on Linux and MinGW-w64 on Windows,
// which agree (a wide string object is 32 bytes and a growable array 24 there).
//
// A failure here means the record's layout changed: a field added, moved or retyped, or a grid
// size added to kOrders (each adds a stack of 480 bytes on 32-bit, 560 on 64-bit). The host and
// the engine share that layout, so change the figures only on purpose, with both.
#include <cstddef>

#include "record/galvo_cal_record.h"

#if defined(__i386__) || defined(_M_IX86)
#define ORV_LAYOUT(at32, at64) (at32)
#elif defined(__x86_64__) || defined(_M_X64)
#define ORV_LAYOUT(at32, at64) (at64)
#else
#error "the record's layout is measured for x86 and x86-64 only"
#endif
#define AT(type, field, at32, at64) \
  static_assert(offsetof(type, field) == ORV_LAYOUT(at32, at64), #type "." #field " moved")

static_assert(sizeof(tagCalPoint) == 32);
static_assert(sizeof(tagPOINTF) == 8);
AT(tagCalPoint, xNominal, 0, 0);
AT(tagCalPoint, yNominal, 8, 8);
AT(tagCalPoint, xMeasured, 16, 16);
AT(tagCalPoint, yMeasured, 24, 24);

AT(tagStack, order, 0, 0);
AT(tagStack, grid, 4, 4);
AT(tagStack, Points, 8, 8);
AT(tagStack, AxisXL, 24, 32);
AT(tagStack, AxisXR, 32, 40);
AT(tagStack, AxisYT, 40, 48);
AT(tagStack, AxisYB, 48, 56);
AT(tagStack, OX, 56, 64);
AT(tagStack, OY, 64, 72);
AT(tagStack, SXL, 72, 80);
AT(tagStack, SXR, 80, 88);
AT(tagStack, SXAux, 88, 96);
AT(tagStack, SYT, 96, 104);
AT(tagStack, SYB, 104, 112);
AT(tagStack, SYAux, 112, 120);
AT(tagStack, TXL, 120, 128);
AT(tagStack, TXR, 128, 136);
AT(tagStack, TYT, 136, 144);
AT(tagStack, TYB, 144, 152);
AT(tagStack, PLX, 152, 160);
AT(tagStack, PLY, 160, 168);
AT(tagStack, Y2XAngle, 168, 176);
AT(tagStack, k, 176, 184);
AT(tagStack, s, 336, 344);
AT(tagStack, LineCount, 400, 408);
AT(tagStack, XT, 404, 416);
AT(tagStack, YT, 416, 440);
AT(tagStack, XA, 428, 464);
AT(tagStack, YA, 440, 488);
AT(tagStack, XR, 452, 512);
AT(tagStack, YR, 464, 536);

AT(GalvoCalRecord, caltype, 0, 0);
AT(GalvoCalRecord, nStack, 4, 4);
AT(GalvoCalRecord, WorkSize, 8, 8);
AT(GalvoCalRecord, ValSize, 16, 16);
AT(GalvoCalRecord, EngineParam, 24, 24);
AT(GalvoCalRecord, TagSize, 32, 32);
AT(GalvoCalRecord, EngineInts, 40, 40);
AT(GalvoCalRecord, order, 52, 52);
AT(GalvoCalRecord, EngineReals, 56, 56);
AT(GalvoCalRecord, Adjust, 96, 96);
AT(GalvoCalRecord, bRestoreAdjust, 160, 160);
AT(GalvoCalRecord, EngineText, 164, 168);
AT(GalvoCalRecord, AdjustSaved, 192, 200);
AT(GalvoCalRecord, EngineInt, 256, 264);
AT(GalvoCalRecord, LineCount, 260, 268);
AT(GalvoCalRecord, XT, 264, 272);
AT(GalvoCalRecord, YT, 276, 296);
AT(GalvoCalRecord, XA, 288, 320);
AT(GalvoCalRecord, YA, 300, 344);
AT(GalvoCalRecord, XR, 312, 368);
AT(GalvoCalRecord, YR, 324, 392);
AT(GalvoCalRecord, Stacks, 336, 416);

static_assert(kStackCount == 7, "a grid size added to kOrders: the host's card record grows");
static_assert(sizeof(tagStack) == ORV_LAYOUT(480, 560), "tagStack's size changed");
static_assert(sizeof(GalvoCalRecord) == ORV_LAYOUT(3696, 4336), "GalvoCalRecord's size changed");

int main() {
  return 0;
}
