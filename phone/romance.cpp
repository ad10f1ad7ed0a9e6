#include "phone/romance.h"

void UpdateRelationshipStates() {
    // Will move relationships on: romance levels, engagements and the wedding.
}
