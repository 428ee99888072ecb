#pragma once
// Single owner of the shared simulation clock and power state.
//
// The live power window and every batch window advance the same clock
// (g_sim_control) and the same power state. A batch run yields to the event
// loop once per step, so without a guard the live tick, a second batch window
// or a window close could step the shared state in the middle of another run.
// A run takes ownership before it touches the shared state and gives it back
// when it ends; a caller that finds another owner holds back.


// Takes ownership for `who`. True when `who` now owns the clock (also when it
// already did); false when another owner holds it.
bool acquire_sim_owner(const void* who);

// Gives ownership back; does nothing unless `who` is the owner.
void release_sim_owner(const void* who);

// True while an owner other than `who` holds the clock.
bool sim_owned_by_other(const void* who);

// The current owner, or nullptr when the clock is free.
const void* sim_owner();

// What an owner holds. A batch run yields to the event loop once per step and
// computes the project it started with: while it owns the clock it also holds
// the project, so that nothing the user does meanwhile (a step or date picked,
// a field committed, a project opened) reaches its rows. A live step or an
// export that never yields holds the clock only.
enum class sim_hold { clock, project };

// The batch run that holds the project, or nullptr.
const void* sim_project_holder();

// Takes ownership for the lifetime of the guard when the clock is free (or
// already ours); owned() says whether it succeeded. Releases on destruction
// only what it took itself, so nested guards of the same owner are harmless.
class sim_owner_guard {
public:
    explicit sim_owner_guard(const void* who, sim_hold hold = sim_hold::clock);
    ~sim_owner_guard();
    sim_owner_guard(const sim_owner_guard&) = delete;
    sim_owner_guard& operator=(const sim_owner_guard&) = delete;
    bool owned() const { return owned_; }

private:
    const void* who_;
    bool owned_;
    bool took_;
};
