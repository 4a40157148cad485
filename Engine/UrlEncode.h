#pragma once
// Percent-encoding of one URL query value: the unreserved characters (letters, digits, "-", ".", "_",
// "~") stay, every other byte of the UTF-8 text becomes %XX with upper-case hex digits.
#include <string>
#include <string_view>

std::string UrlEncode(std::string_view value);
