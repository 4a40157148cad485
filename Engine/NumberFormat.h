#pragma once
// The number formats the game shows: "0.##", "0.#", "#,0", "N0" and "D2", with the separators of a
// culture. Every rounding decision is made on the exact decimal value of the double, so the text is the
// same on every target and never depends on the C library's locale or rounding.
#include <cstdint>
#include <string>
#include <string_view>

#include "Engine/Culture.h"

namespace NumberFormat {

// At least one integer digit and at most maxDecimals decimals, the last one rounded with halves away
// from zero; trailing zeros and a bare separator are dropped ("0.##" is 2, "0.#" is 1).
std::string Decimals(double value, int maxDecimals, const Culture& culture);

// Rounded to a whole number (halves away from zero), digits grouped by three ("#,0" and "N0").
std::string Grouped(double value, const Culture& culture);
std::string Grouped(int64_t value, const Culture& culture);

// At least two digits with leading zeros, minus sign before them ("D2").
std::string D2(int64_t value);

// By pattern name; throws std::invalid_argument for a pattern the game does not use ("D2" takes
// integers only).
std::string Format(double value, std::string_view pattern, const Culture& culture);
std::string FormatInteger(int64_t value, std::string_view pattern, const Culture& culture);

// The exact decimal value of a finite double's magnitude: `digits` is a whole number without leading
// zeros ("0" for zero) and the last `decimals` of its digits stand after the point.
struct ExactDecimal {
    std::string digits;
    int decimals = 0;
};
ExactDecimal Exact(double value);

}  // namespace NumberFormat
