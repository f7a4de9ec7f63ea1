// Layout of the calibration record. Compiled with -m32, where the documented offsets hold (a wide
// string object is 24 bytes and a growable array 12 there); on 64-bit it checks the field order.
#include <cstddef>

#include "calibration/galvo_cal_record.h"

#if defined(__i386__)
#define AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)
#else
#define AT(type, field, offset) static_assert(offsetof(type, field) >= (offset), #type "." #field)
#endif

static_assert(sizeof(tagCalPoint) == 32);
static_assert(sizeof(tagPOINTF) == 8);
AT(tagCalPoint, xNominal, 0);
AT(tagCalPoint, yNominal, 8);
AT(tagCalPoint, xMeasured, 16);
AT(tagCalPoint, yMeasured, 24);

AT(tagStack, order, 0);
AT(tagStack, grid, 4);
AT(tagStack, Points, 8);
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
AT(GalvoCalRecord, EngineInts, 40);
AT(GalvoCalRecord, order, 52);
AT(GalvoCalRecord, EngineReals, 56);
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
static_assert(sizeof(tagStack) == 480);
static_assert(sizeof(GalvoCalRecord) == 3696);
#endif

int main() {
  return 0;
}
