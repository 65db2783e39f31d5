// A shared library that is no gauge module: it exports a function and
// neither Linkage nor ImportTable.
extern "C" __attribute__((visibility("default"))) int not_a_gauge() { return 1; }
