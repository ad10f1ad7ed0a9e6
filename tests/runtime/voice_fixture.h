// A configured voice player over the simulated platform, with clip files
// written into its audio folder.
#pragma once

#include <string>

#include "sim_fixture.h"
#include "runtime/settings.h"
#include "runtime/voice_player.h"
#include "sim/sim_audio.h"

class VoiceTest : public SimTest {
protected:
    static constexpr uint8_t kFullHostVolume = 127;

    void SetUp() override {
        SimTest::SetUp();
        stateDirectory = sim::StateFolder();
        Configure("");
        UpdateVoicePlayer(kFullHostVolume);
    }

    // Writes settings.ini with an [Audio] section body and configures from it.
    void Configure(const std::string& audioKeys) {
        WriteHostFile(SettingsPath(), "[Audio]\r\n" + audioKeys);
        ConfigureAudio(sim::StateFolder(), sim::StateFolder(), SettingsPath());
    }
    static std::u16string SettingsPath() { return sim::StateFolder() + u"\\settings.ini"; }
    static std::u16string AudioPath(const std::u16string& file) { return sim::StateFolder() + u"\\audio\\" + file; }

    // A PCM WAV file whose header says it lasts `ms` milliseconds (1000 bytes
    // a second).
    void AddWav(const std::u16string& file, uint32_t ms) {
        std::string bytes = "RIFF";
        Put32(bytes, 36 + ms);
        bytes += "WAVEfmt ";
        Put32(bytes, 16);
        bytes += std::string("\x01\x00\x01\x00", 4);  // PCM, mono
        Put32(bytes, 1000);                           // samples a second
        Put32(bytes, 1000);                           // bytes a second
        bytes += std::string("\x01\x00\x08\x00", 4);  // block 1, 8 bits
        bytes += "data";
        Put32(bytes, ms);
        bytes += std::string(ms, '\x80');
        WriteHostFile(AudioPath(file), bytes);
    }
    // A file the simulated player cannot read a duration from (an mp3).
    void AddOpaque(const std::u16string& file) { WriteHostFile(AudioPath(file), "ID3"); }

    static uint32_t Now() { return static_cast<uint32_t>(sim::OsState().tick); }
    // The record of what a channel plays now; null when it is idle.
    static sim::AudioGraphRecord* Playing(uint32_t channel) {
        return sim::AudioGraphInfo(voicePlayer.channels[channel].graph);
    }
    // Frames of 16 ms with the voice player's per-frame step.
    static void RunVoiceFrames(int count, uint8_t hostVolume = kFullHostVolume) {
        for (int i = 0; i < count; ++i) {
            sim::AdvanceTicks(16);
            UpdateVoicePlayer(hostVolume);
        }
    }

private:
    static void Put32(std::string& out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
};
