// Services and favors of contacts.
#pragma once

// A service visit is running.
bool ServiceVisitRunning();
