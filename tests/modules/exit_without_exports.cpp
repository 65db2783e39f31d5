// A library that is no gauge module (it exports neither Linkage nor
// ImportTable) and whose load-time code ends the process as if all were
// well: it must be refused from the file alone, before its code runs.
#include <unistd.h>

__attribute__((constructor)) static void AtLoad() { _exit(0); }

extern "C" int NotAGauge() { return 0; }
