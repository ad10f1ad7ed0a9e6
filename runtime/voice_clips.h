// Voice clip selection and the subtitle of a spoken line.
#pragma once

// Ends the subtitle at once.
void HideSubtitle();
