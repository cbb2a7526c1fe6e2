#pragma once

// Module vsop: the VSOP87 planetary series.
#include "astro/vsop/vsop.hpp"
