// app/wait_policy.hpp — how the program's OpenMP threads wait for work:
// passively (asleep at once) unless the user chose a wait of their own.
//
// Start-up only, main thread. The program starts itself again, before any
// library is initialised, with the passive setting added to its environment
// when the user gave neither OMP_WAIT_POLICY nor GOMP_SPINCOUNT
// (app/wait_policy.cpp says why and how); wait_policy_take_back() then
// removes what was added, so that the commands the program starts see the
// user's environment.
#pragma once

namespace vexil::app {

// Removes from the environment the wait setting the program added for its
// own run time (nothing when the user's setting stands). First thing in main.
void wait_policy_take_back();

}  // namespace vexil::app
