#pragma once
// Where the designers' data and the baked sounds lie: beside an installed program (PREFIX/bin/busker
// reads PREFIX/share/busker), else in the tree the program was built from.
#include <string>

std::string AssetsDir();  // PREFIX/share/busker/assets, or the source tree's Content/Assets
std::string BakedDir();   // PREFIX/share/busker/baked, or the build's baked/
