// Resets of the running state around loads, restarts and profile switches.
#pragma once

// Ends every running feature (holds, tasks, events, activities, meetings).
void ResetSessionState();
// Rebuilds what derives from a newly bound World.
void ResetRuntimeAfterLoad();
