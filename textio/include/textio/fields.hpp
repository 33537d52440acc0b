#pragma once
// Fixed-width output fields, as Fortran edit descriptors render them.
//
//   Iw     integer right-aligned in w columns
//   Fw.d   fixed point, d decimals, right-aligned; the zero before the point
//          is dropped only when the field has no room for it ("-.500")
//   ESw.d  d.ddd...E+xx: one non-zero digit before the point (0 for zero);
//          an exponent of three digits is written as sign and three digits
//          with no letter E ("1.234-100"), in the same width
//   Aw     text right-aligned in w columns; a longer text keeps its first w
//          characters
//   nX     n blanks
//
// Rounding is to nearest on the exact binary value (as printf does). A value
// that does not fit its field is written as w asterisks. The sign is written
// whenever the sign bit is set, so a negative zero ("-0.000") needs a column
// like any negative number.
//
// Non-finite reals (F and ES alike), right-aligned:
//   NaN         "NaN"                            (w >= 3, else asterisks)
//   +infinity   "Infinity" when w >= 8, "Inf" when w >= 3, else asterisks
//   -infinity   "-Infinity" when w >= 9, "-Inf" when w >= 4, else asterisks
// (the sign of a NaN is not written).
//
// A width w <= 0 gives an empty string (blanks(n <= 0) too); d < 0 is taken
// as 0. With d = 0 the point is still written ("F4.0" of 12.0 is " 12.",
// "ES7.0" of 5.0 is " 5.E+00"), and F keeps the zero of "0." as its only
// digit. ESw.d needs at least d + 6 columns, Fw.d at least d + 1.
#include <cstdint>
#include <string>
#include <string_view>

namespace textio {

std::string format_i(std::int64_t value, int w);
std::string format_f(double value, int w, int d);
std::string format_es(double value, int w, int d);
std::string format_a(std::string_view text, int w);
std::string blanks(int n);

}  // namespace textio
