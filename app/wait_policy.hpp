// app/wait_policy.hpp — how the program's OpenMP threads wait for work:
// passively (asleep at once) unless the user chose a wait of their own.
//
// Start-up only, main thread. The program starts itself again, before any
// library is initialised, by the path it was started with, with the passive
// setting added to its environment when the user gave neither OMP_WAIT_POLICY
// nor GOMP_SPINCOUNT (an empty value counts as none) and the running file is
// the program's (app/wait_policy.cpp says why and how);
// wait_policy_take_back() then takes back what was added, so that the
// commands the program starts see the user's environment.
#pragma once

namespace vexil::app {

// Removes from the environment the wait setting the program added for its
// own run time and puts back an empty OMP_WAIT_POLICY it took the place of
// (nothing when the user's setting stands). First thing in main.
void wait_policy_take_back();

}  // namespace vexil::app
