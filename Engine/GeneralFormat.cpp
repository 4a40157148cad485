/*
 * Writes a double with at most maxDigits significant digits, dropping trailing zeros and choosing
 * plain or exponent notation by magnitude. The culture supplies only the decimal separator.
 */
#include "Engine/GeneralFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

// printf rounds the binary value correctly to the digits asked for; everything after that is
// rearranging those digits.
std::string FormatGeneral(double v, int maxDigits, const Culture& culture) {
    if (maxDigits < 1 || maxDigits > 17) throw std::invalid_argument("FormatGeneral: maxDigits must be 1 to 17");
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Also catches -0, which therefore prints without a sign.
    if (v == 0) return "0";

    char buf[40];
    // The precision counts digits after the point, hence the minus one. The exponent is that of
    // the rounded value: 9.9996 to 4 digits gives 1.000e+01.
    std::snprintf(buf, sizeof buf, "%.*e", maxDigits - 1, v);
    // buf: [-]d[.ddd]e(+|-)XX
    const char* p = buf;
    bool negative = *p == '-';
    if (negative) ++p;
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    const std::string& point = culture.decimalSeparator;
    const int n = static_cast<int>(digits.size());
    // With maxDigits 7, 1234567 stays plain and 12345678 becomes 1.234568E+07; 0.0001 stays plain
    // and 0.00001 becomes 1E-05.
    if (exponent > -5 && exponent < maxDigits) {
        if (exponent < 0) {
            out += "0" + point + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        } else if (exponent + 1 >= n) {
            // Restores the integer zeros stripped above: digits "12" with exponent 3 give "1200".
            out += digits + std::string(static_cast<size_t>(exponent) + 1 - static_cast<size_t>(n), '0');
        } else {
            out += digits.substr(0, static_cast<size_t>(exponent) + 1) + point +
                   digits.substr(static_cast<size_t>(exponent) + 1);
        }
        return out;
    }
    out += digits.substr(0, 1);
    if (n > 1) out += point + digits.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + e;
}
