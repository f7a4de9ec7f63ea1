/* Forced into every file of the Windows cairo build (cairo.sh, gcc -include): <stdio.h> is
   declared first under its own names, then cairo's Windows spellings _snprintf and _vsnprintf
   are routed to MinGW-w64's C99 functions, which round "%f" as glibc does. */
#include <stdio.h>
#define _snprintf __mingw_snprintf
#define _vsnprintf __mingw_vsnprintf
