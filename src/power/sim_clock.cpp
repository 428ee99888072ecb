/*
 * Keeps the single owner of the shared clock, and the batch run that also holds the project, as
 * two file-level pointers that the free functions read and set. The project holder is set only by
 * a guard that took the clock with sim_hold::project, and it is cleared on every release.
 */
#include "power/sim_clock.h"

namespace {
const void* s_owner = nullptr;
const void* s_project_holder = nullptr;  // the owner, when it holds the project too
}

bool acquire_sim_owner(const void* who)
{
    if (who == nullptr)
        return false;
    if (s_owner == nullptr)
        s_owner = who;
    return s_owner == who;
}

void release_sim_owner(const void* who)
{
    if (who != nullptr && s_owner == who) {
        s_owner = nullptr;
        s_project_holder = nullptr;
    }
}

bool sim_owned_by_other(const void* who)
{
    return s_owner != nullptr && s_owner != who;
}

const void* sim_owner()
{
    return s_owner;
}

const void* sim_project_holder()
{
    return s_project_holder;
}

sim_owner_guard::sim_owner_guard(const void* who, sim_hold hold)
    : who_(who), owned_(false), took_(false)
{
    // When who already owned the clock, took_ stays false, so this guard leaves the release to
    // whoever took it.
    const bool before = (s_owner == who && who != nullptr);
    owned_ = acquire_sim_owner(who);
    took_ = owned_ && !before;
    if (took_ && hold == sim_hold::project)
        s_project_holder = who;
}

sim_owner_guard::~sim_owner_guard()
{
    if (took_)
        release_sim_owner(who_);
}
