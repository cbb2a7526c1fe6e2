/*
 * Runs vsop's initialization before moon's when the startup object is built, and their
 * finalizations in the reverse order when it is destroyed.
 */
#include "astro/unit_startup.hpp"

#include "astro/moon/module_values.hpp"
#include "astro/vsop/vsop.hpp"

namespace astro::detail {

TUnitStartup::TUnitStartup() {
  vsop::vsop_unit_initialization();
  moon::moon_unit_initialization();
}

TUnitStartup::~TUnitStartup() {
  moon::moon_unit_finalization();
  vsop::vsop_unit_finalization();
}

}  // namespace astro::detail
