#include "phone/vitals_panel.h"

DrawList BuildVitalsPanel(int32_t, const std::array<float, 5>&, int32_t, int32_t) {
    // Will lay out honor and the five statistics as bars in the screen's corner.
    return {};
}
