#include "world/runtime_reset.h"

#include "phone/ped_holds.h"
#include "phone/phone_state.h"
#include "runtime/frame_schedule.h"
#include "runtime/tick.h"
#include "runtime/voice_player.h"
#include "street/focus.h"
#include "street/side_events.h"

void ResetSessionState() {
    ResetTickForSession();
    ResetFrameSchedule();
    ClosePhone();
    ResetVoicePlayer();
    ResetAllEvents();
    ReleaseMeetingPeds();
    ReleaseDropOffPeds();
    ReleaseAllPedHolds();
    ClearFocus();
    // The features of later subsystems add their resets here as they land.
}

void ResetRuntimeAfterLoad() { ResetTickAfterLoad(); }
