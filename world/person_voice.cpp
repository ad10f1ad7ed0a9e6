/*
 * Hands a person's line on to the voice clips, adding the speaker's facts and then the voice.
 */
#include "world/person_voice.h"

#include "world/person_queries.h"

VoiceSpeaker VoiceSpeakerOf(const PersonRecord& person) {
    return VoiceSpeaker{person.id, person.female != 0, person.romanceLevel};
}

void SpeakLine(const PersonRecord& person, std::string_view line, uint32_t category) {
    // Looks the ped up on each call; callers already holding the facts use the overload below.
    SpeakLine(person, SpeakerFacts{PersonDisplayName(person), IsIdentityNearPlayer(person.id), IsAcquainted(person)},
              line, category);
}

void SpeakLine(const PersonRecord& person, const SpeakerFacts& facts, std::string_view line, uint32_t category) {
    SpeakLine(VoiceSpeakerOf(person), facts, line, category);
}
