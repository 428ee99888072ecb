#include <gtest/gtest.h>

#include "power/sim_clock.h"

namespace {

// Two distinct run identities, like a live window and a batch window.
int live_window = 0;
int batch_window = 0;

struct sim_clock_test : ::testing::Test {
    void TearDown() override
    {
        release_sim_owner(&live_window);
        release_sim_owner(&batch_window);
    }
};

TEST_F(sim_clock_test, only_one_owner_at_a_time)
{
    // step, caller, action, expected result, expected owner after the step
    struct row { const void* who; char action; bool result; const void* owner; };
    const row rows[] = {
        {&batch_window, 'a', true, &batch_window},   // free clock: taken
        {&live_window, 'o', true, &batch_window},    // the live tick sees another owner
        {&live_window, 'a', false, &batch_window},   // and cannot take it
        {&batch_window, 'a', true, &batch_window},   // the owner may re-acquire
        {&live_window, 'r', false, &batch_window},   // a non-owner's release is ignored
        {&batch_window, 'o', false, &batch_window},  // the owner does not see "another"
        {&batch_window, 'r', false, nullptr},        // released
        {&live_window, 'o', false, nullptr},         // free: nobody else owns it
        {&live_window, 'a', true, &live_window},
        {&batch_window, 'a', false, &live_window},   // a batch run yields to a live step
        {&live_window, 'r', false, nullptr},
        {nullptr, 'a', false, nullptr},              // a null identity never owns
    };
    int i = 0;
    for (const row& r : rows) {
        bool got = false;
        if (r.action == 'a')
            got = acquire_sim_owner(r.who);
        else if (r.action == 'o')
            got = sim_owned_by_other(r.who);
        else
            release_sim_owner(r.who);
        if (r.action != 'r') {
            EXPECT_EQ(got, r.result) << "row " << i;
        }
        EXPECT_EQ(sim_owner(), r.owner) << "row " << i;
        ++i;
    }
}

TEST_F(sim_clock_test, guard_releases_only_what_it_took)
{
    {
        sim_owner_guard outer(&batch_window);
        EXPECT_TRUE(outer.owned());
        {
            // The same run nested inside itself (a yield re-entering the loop).
            sim_owner_guard inner(&batch_window);
            EXPECT_TRUE(inner.owned());
            // Another run is refused while the first one holds the clock.
            sim_owner_guard other(&live_window);
            EXPECT_FALSE(other.owned());
        }
        EXPECT_EQ(sim_owner(), &batch_window);  // the inner guard left it held
    }
    EXPECT_EQ(sim_owner(), nullptr);
}

TEST_F(sim_clock_test, a_batch_run_holds_the_project_while_it_owns_the_clock)
{
    {
        sim_owner_guard live(&live_window);  // a live step holds the clock only
        EXPECT_EQ(sim_project_holder(), nullptr);
    }
    {
        sim_owner_guard run(&batch_window, sim_hold::project);
        EXPECT_EQ(sim_project_holder(), &batch_window);
        sim_owner_guard nested(&batch_window);  // a yield re-entering the run's owner
        EXPECT_EQ(sim_project_holder(), &batch_window);
        sim_owner_guard other(&live_window, sim_hold::project);  // refused: takes nothing
        EXPECT_FALSE(other.owned());
        EXPECT_EQ(sim_project_holder(), &batch_window);
    }
    EXPECT_EQ(sim_project_holder(), nullptr);
    // A window destroyed during its run gives both back.
    sim_owner_guard* run = new sim_owner_guard(&batch_window, sim_hold::project);
    release_sim_owner(&batch_window);
    EXPECT_EQ(sim_owner(), nullptr);
    EXPECT_EQ(sim_project_holder(), nullptr);
    delete run;
}

}  // namespace
