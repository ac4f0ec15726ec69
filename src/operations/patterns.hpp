#pragma once
// The patterns the operations check texts with, compiled on first use so that start-up stays
// instant, then shared read-only.

#include <re2/re2.h>

namespace operations {

// A commit id: 7 to 40 lower-case hexadecimal digits.
const re2::RE2& commitSHAPattern();
// A container image reference; its first group is the image's last name element.
const re2::RE2& engineImageLabelPattern();
// A file mode of three or four octal digits.
const re2::RE2& modePattern();

}  // namespace operations
