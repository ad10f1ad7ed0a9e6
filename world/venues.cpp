/*
 * Holds the fixed list of venues, a text key and a position in each row, built on the first call
 * and handed out by reference, so that callers share one read-only copy for the life of the
 * program.
 */
#include "world/venues.h"

const std::vector<VenueRow>& VenueTable() {
    static const std::vector<VenueRow> table = {
        {"VENUE_ALHAMBRA", 1832.0f, -1682.0f, 13.4f}, {"VENUE_PIGPEN", 2421.0f, -1220.0f, 25.4f},
        {"VENUE_BOTTLES", 2310.0f, -1643.0f, 14.5f},  {"VENUE_PIZZA", 2105.0f, -1806.0f, 13.5f},
        {"VENUE_GYM", 2229.0f, -1722.0f, 13.5f},      {"VENUE_CLUCKIN", 2397.0f, -1898.0f, 13.5f},
        {"VENUE_GROVE", 2495.0f, -1688.0f, 13.5f},    {"VENUE_ZERO", -2240.0f, 128.0f, 35.3f},
        {"VENUE_JIZZY", -2630.0f, 1452.0f, 7.1f},     {"VENUE_BURGER", -2336.0f, -166.0f, 35.5f},
        {"VENUE_COMEALOT", 2036.0f, 1008.0f, 10.7f},  {"VENUE_CALIGULA", 2196.0f, 1677.0f, 12.4f},
        {"VENUE_HORSES", 1134.0f, 2060.0f, 10.8f},
    };
    return table;
}
