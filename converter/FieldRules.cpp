#include "FieldRules.h"

// Implemented by the field-rules work.
