#pragma once
// The general numeric format "G<digits>" as .NET writes it: rounded to `maxDigits` significant digits,
// trailing zeros dropped, fixed notation for decimal exponents from -5 (exclusive) up to `maxDigits`
// (exclusive), otherwise "d.dddE+XX" with at least two exponent digits.
#include <string>

#include "Engine/Culture.h"

// `maxDigits` from 1 to 17. NaN and infinities give "NaN", "Infinity", "-Infinity"; zero gives "0".
std::string FormatGeneral(double v, int maxDigits, const Culture& culture);
