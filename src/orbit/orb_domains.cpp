#include "orbit/orb_domains.h"

#include <cmath>

bool orb_rec_in_domain(const orb_rec& orb)
{
    using namespace orb_dom;
    bool ok = inclination.contains(orb.orb_inclination) && angle.contains(orb.orb_raan) &&
              eccentricity.contains(orb.orb_eccentricity) && angle.contains(orb.orb_arg_perigee) &&
              angle.contains(orb.orb_mean_anomaly) && mean_motion.contains(orb.orb_mean_motion) &&
              epoch_year.contains(orb.orb_epoch_year) && epoch_day.contains(orb.orb_epoch_day) &&
              semi_major_axis.contains(orb.orb_semi_major_axis);
    for (const double v : orb.orb_reserved) {
        ok = ok && std::isfinite(v);
    }
    return ok;
}
