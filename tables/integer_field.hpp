#pragma once
// Integer fields filled from reals: ages read from the survey table and the
// iteration counts and group counts of mixed_results.
#include <cstdint>
#include <optional>
#include <string>

namespace tables {

// `value` truncated toward zero (17.9 -> 17, -0.5 -> 0); empty when the value
// is NaN or its truncation lies outside the 32-bit range.
std::optional<std::int32_t> truncate_to_int32(double value);

// The integer right-aligned in `width` columns; `width` asterisks for an empty
// value or one that does not fit.
std::string format_integer_field(std::optional<std::int32_t> value, int width);

}  // namespace tables
