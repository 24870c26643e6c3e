#include "CreditMarkup.h"

// Implemented by the credits work.
