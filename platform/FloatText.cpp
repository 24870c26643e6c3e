#include "FloatText.h"

// Implemented by the number-forms work.
