/*
 * Holds the one shared orbit elements record and orbit state declared in orb_records.h.
 */
#include "orbit/orb_records.h"

orb_rec g_orb;
orb_state_rec g_orb_state;
