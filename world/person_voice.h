// A person of the World speaking: the record's voice and the facts the World
// gives of him, handed to the voice clips.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/voice_clips.h"
#include "world/world.h"

VoiceSpeaker VoiceSpeakerOf(const PersonRecord& person);
// The person's line with his display name, whether he stands near the player
// and whether the player knows him.
void SpeakLine(const PersonRecord& person, std::string_view line, uint32_t category);
void SpeakLine(const PersonRecord& person, const SpeakerFacts& facts, std::string_view line, uint32_t category);
