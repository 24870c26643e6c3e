#include "IntText.h"

// Implemented by the integer-texts work.
