#pragma once

#include "platform/errors.hpp"

// The failures of the astronomy and calendar library.

// An argument outside the range of an algorithm: "Out of range of the algorithm",
// "Invalid TMoonPhase", "No TDateTime possible".
LUMORA_EXCEPTION_CLASS(E_OutOfAlgorithmRange, Exception);

// A rise, set or transit that cannot be computed: "No rises or sets calculable".
LUMORA_EXCEPTION_CLASS(E_NoRiseSet, Exception);
