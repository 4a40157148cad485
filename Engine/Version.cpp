/*
 * Hands out the version text that the build compiled in.
 */
#include "Engine/Version.h"

#ifndef BUSKER_VERSION
#error "the build gives BUSKER_VERSION (CMakeLists.txt)"
#endif

const char* BuskerVersion() { return BUSKER_VERSION; }
