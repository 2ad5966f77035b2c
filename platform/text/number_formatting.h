#pragma once
// Locale-free printing of doubles and floats.

#include <string>

namespace vf::text {

// What printf("%.<decimals>f") prints in the C locale, correctly rounded: "-0.000" for -0.0,
// "inf", "-inf" and "nan" for the non-finite values. Negative decimals count as 0.
std::string formatFixed(double value, int decimals);

// The shortest text that reads back as the same double, in plain or exponent form, whichever
// is shorter ("0.1", "1e+16", "1e-05").
std::string formatShortest(double value);

// The shortest round-trip text in the form Swift prints a Double: plain notation with at least
// one fractional digit ("2.0", "0.0001", "9007199254740992.0") for magnitudes from 1e-4 up to
// 2^53, exponent notation otherwise ("1e-05", "1.5e+16"); "0.0", "-0.0", "inf", "nan".
std::string formatSwiftDouble(double value);

// The same for a Float: the shortest text that reads back as the same float ("0.1", "12.5",
// "430.0"), plain from 1e-4 up to below 2^24, exponent notation otherwise ("2e+07").
std::string formatSwiftFloat(float value);

}  // namespace vf::text
