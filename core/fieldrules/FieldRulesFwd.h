#pragma once

// Declarations of the field rules' types, for headers that only hold them by
// pointer or reference.

#include "Extended.h" // the namespace of the extended arithmetic chosen

class TFieldText;
enum class TScale;

inline namespace CALORIMO_EXTENDED_NAMESPACE {
class TConverterRules;
} // inline namespace CALORIMO_EXTENDED_NAMESPACE
