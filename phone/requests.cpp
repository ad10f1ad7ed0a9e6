#include "phone/requests.h"

#include "runtime/game_state.h"
#include "runtime/host/os.h"
#include "world/districts.h"

namespace {
constexpr uint32_t kRequestsIntervalMs = 1000;
uint32_t nextRequestsTick = 0;
}  // namespace

void UpdateRequestsAndBirthdays(const host::HostPool& pool, host::HostAddress player) {
    const uint32_t now = host::OsTickCount();
    if (!IsTickReached(now, nextRequestsTick)) return;
    nextRequestsTick = now + kRequestsIntervalMs;
    // Will ask and settle contacts' requests, send birthday mails and fade district moods.
    UpdateDistrictMood(pool, player);
}

void ResetRequestsForNewProcess() { nextRequestsTick = 0; }

bool CompleteRequest(World&, uint32_t, uint32_t) {
    // Will complete the person's open request of the kind and reward CJ.
    return false;
}

bool CanGiveBirthdayGift(const World&, uint32_t) {
    // Will allow the gift on the person's birthday, once, to a contact in good standing.
    return false;
}

bool IsRequestPendingFrom(const World&, uint32_t) {
    // Will report the person's request that is asked and not yet answered.
    return false;
}

const char* RequestMailKey(uint32_t kind) {
    switch (kind) {
        case REQUEST_RIDE:
            return "MAIL_REQ_RIDE";
        case REQUEST_TALK:
            return "MAIL_REQ_TALK";
        default:
            return "MAIL_REQ_LEND";
    }
}

void GiveBirthdayGift(host::HostAddress) {
    // Will hand over the gift, pay for it and record the person's thanks.
}

void OnAcceptRequest(host::HostAddress) {
    // Will accept the pending request and start what it asks for.
}
