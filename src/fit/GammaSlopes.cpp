#include "fit/GammaSlopes.h"

#include <gsl/gsl_sf_psi.h>

#include <cmath>

GammaSlopes::GammaSlopes(const GammaDensity &density)
    : shape(density.shape()), rate(density.rate()),
      shapeSlopeBase(std::log(density.rate()) - gsl_sf_psi(density.shape())) {}
