#include "street/honor.h"

void AdjustHonor(int32_t) {
    // Will move the World's honor by the step's amount, clamped to -100..100, and queue its sound.
}
