#pragma once
// The game's version ("0.9.0"), from the build (CMakeLists.txt's project()).
const char* BuskerVersion();
