// Romance, wedding and family.
#pragma once


void UpdateRelationshipStates();
