#pragma once

#include <cstdint>

#include "astro/moon/module_values.hpp"

// Solar eclipses at new moon and lunar eclipses at full moon, from the mean elements
// of the lunation: a quick rejection by the moon's argument of latitude F, the time of
// greatest eclipse, gamma (the least distance of the moon's shadow axis from the
// Earth's centre, or of the moon's centre from the axis of the Earth's shadow) and the
// shadow-cone quantity u, both in Earth radii, and fixed limits on the two.
// Source: Meeus, Astronomical Algorithms, 2nd ed. (1998), ch. 54.

namespace moon {

// The kind of an eclipse. partial, noncentral, circular and circulartotal are solar
// only, halfshadow lunar only; a lunar total is any eclipse in which the moon reaches
// the umbra, partly or wholly.
enum class TEclipse : std::uint8_t {
  none,           // no eclipse
  partial,        // partial solar eclipse
  noncentral,     // non-central total or annular solar eclipse
  circular,       // annular solar eclipse
  circulartotal,  // annular-total (hybrid) solar eclipse
  total,          // total solar eclipse; the moon enters the umbra
  halfshadow,     // penumbral lunar eclipse
};

// The quantities behind the kind of an eclipse at one syzygy.
struct TSyzygyEclipse {
  TEclipse kind;
  // Whether |sin F| <= 0.36 let the syzygy be examined; when false, gamma and u are 0.
  bool examined;
  // The time of greatest eclipse, or the mean time of the syzygy when not examined.
  TDateTime moment;
  // Earth radii; positive when the shadow axis passes north of the Earth's centre
  // (solar), or the moon's centre north of the axis of the Earth's shadow (lunar).
  real gamma;
  real u;  // Earth radii
};

// The new moon (solar true) or full moon (solar false) of the lunation that
// mean_phase_elements chooses for t, with its kind of eclipse, moment, gamma and u.
// Moments are Julian Ephemeris Days taken unchanged, no delta T. Raises nothing of its
// own; mean_phase_elements fails on a moment that is not finite (EInvalidOp).
TSyzygyEclipse syzygy_eclipse(TDateTime t, bool solar);

// The kind of eclipse at the syzygy chosen for t, as syzygy_eclipse; t is overwritten
// with the syzygy's moment.
TEclipse eclipse_at_syzygy(TDateTime& t, bool solar);

// The kind of eclipse at the first new moon (solar true) or full moon (solar false)
// at or after t, often none; t is overwritten with that syzygy's moment. The kind is
// that of this one syzygy: this is no search for the next eclipse. The syzygy's moment
// depends on the probe by some milliseconds (E is taken at the probe), so a start at
// a moment this function returned may find the next syzygy instead. EInvalidOp for a
// moment that is not finite; E_OutOfAlgorithmRange "Out of range of the algorithm" for
// one so large that steps of 28 days are lost in its precision.
TEclipse eclipse_at_next_syzygy(TDateTime& t, bool solar);

// The classification of a syzygy from its quantities, as the two functions above
// apply it. EInvalidOp for a quantity that is not a number (no order holds for it);
// the magnitudes EOverflow when finite quantities overflow, EInvalidOp for a NaN made
// of two infinities.
//
// Whether the syzygy is examined further: |sin F| at most 0.36.
bool eclipse_possible(real sin_F);
// The solar kind from gamma and u (Earth radii): central when |gamma| < 0.9972, then
// total for u < 0, annular-total for u up to 0.0047 and below 0.00464 sqrt(1 -
// gamma^2), else annular; otherwise an eclipse while |gamma| <= 1.5433 + u, noncentral
// when |gamma| < 0.9972 + |u|, else partial.
TEclipse solar_eclipse_kind(real gamma, real u);
// The lunar magnitudes, fractions of the moon's diameter inside the umbra and inside
// the penumbra; 0 or less when the moon misses that shadow.
real umbral_magnitude(real gamma, real u);
real penumbral_magnitude(real gamma, real u);
// The lunar kind: total when the umbral magnitude is above 0, else halfshadow when the
// penumbral one is, else none.
TEclipse lunar_eclipse_kind(real gamma, real u);

}  // namespace moon
