// Appointments with known persons.
#pragma once

// Some appointment of the World is scheduled or due.
bool AnyMeetingPending();
