// Included by exactly one file of each program: the leak checker's default
// suppressions. fontconfig, FreeType and Cairo keep caches for the life of
// the process and never free them; those are not leaks of the panel's own.
#pragma once

extern "C" const char* __lsan_default_suppressions();
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libfreetype.so\nleak:libcairo.so\nleak:libpixman-1.so\n";
}
