// libGalvoFit.so is the engine's static core linked whole; this file only gives the shared
// library a source of its own.
#include "engine/galvofit.h"
