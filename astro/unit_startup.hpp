#pragma once

// Starts the library's modules once, before any use: vsop, then moon; closes them in
// the reverse order at exit. Every header of the library includes this one, so the
// inline variable below is initialised before any variable of static storage that a
// file including it defines, whatever order C++ initialises the program's files in.

namespace astro::detail {

struct TUnitStartup {
  TUnitStartup();
  ~TUnitStartup();
  TUnitStartup(const TUnitStartup&) = delete;
  TUnitStartup& operator=(const TUnitStartup&) = delete;
};

inline const TUnitStartup unit_startup;

}  // namespace astro::detail
