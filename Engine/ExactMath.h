#pragma once
// The transcendental functions that reach a transform, the state or the save. Each C library rounds
// these its own way (glibc and musl differ by an ulp here and there, and a compiler folds constants
// with yet another), so runs would part on every target. These use only +, -, *, / and sqrt, which
// IEEE rounds one way everywhere: the same bits native, in WebAssembly, at -O0 and at -O2.
//
// The float functions are evaluated in double and rounded once, so they are correctly rounded but for
// inputs within about 2^-50 of a halfway point. Pow carries about 85 bits through log and exp.

namespace exact {

// Radians. Accurate for |x| below about 1.6e6; beyond that still the same bits on every target.
float Sin(float x);
float Cos(float x);
void SinCos(float x, float& sin, float& cos);  // one reduction for both
float Asin(float x);                           // NaN outside [-1, 1]
float Atan2(float y, float x);                 // the C library's quadrants, signed zeros and infinities
double Pow(double x, double y);                // the C library's special cases; a negative x needs an integer y

}  // namespace exact
