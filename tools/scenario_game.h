// Scenario helpers on the simulated game: its time of day, the texts of the
// latest drawn frame, and what the active settings.ini holds.
#pragma once

#include <string>
#include <vector>

// Sets the game's hour and minute from "HH:MM"; false when it is no time.
bool SetGameClock(const std::string& text);
// The latest drawn frame holds a text that contains `text`.
bool FrameShowsText(const std::string& text);
// Every text the overlay drew in the latest frame, in drawing order.
std::vector<std::string> FrameTexts();
// The active settings.ini's value of [section] key, "" when missing.
std::string ActiveSettingValue(const std::string& section, const std::string& key);
