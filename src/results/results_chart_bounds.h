#pragma once
// The bounds of a results chart at the end of a run: both of one sign keep 0, both signs become
// symmetric, and each is rounded up to 2, 5 or 10 times a power of ten.

// Rounds the magnitude of a chart bound up to 2, 5 or 10 times a power of ten, judged on the
// three-digit mantissa of the pattern "0.00e+00" (20.04 has the mantissa 2.00 and gives 20). 0 stays 0.
double round_chart_magnitude(double magnitude);

// End-of-run bounds: both of one sign keep 0 as the other bound; bounds of both signs become
// symmetric on the larger magnitude; then each non-zero bound is rounded by its magnitude.
void round_chart_bounds(double& vmax, double& vmin);
