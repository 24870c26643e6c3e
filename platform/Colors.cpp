#include "Colors.h"

// Implemented by the integer-texts work.
