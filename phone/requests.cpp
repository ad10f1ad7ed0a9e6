#include "phone/requests.h"

void UpdateRequestsAndBirthdays(const host::HostPool&, host::HostAddress) {
    // Will ask and settle contacts' requests, send birthday mails and fade district moods.
}
