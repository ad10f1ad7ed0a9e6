// Routines of known persons.
#pragma once

void ReleaseRoutineWalkers();
