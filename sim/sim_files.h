// The simulated platform's files as the archive's writes meet them: fault
// knobs at every step of writing a file whole and replacing another with it,
// a simulated crash between any two steps, and the process's current folder,
// code page and wall clock.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sim/sim_saves.h"

namespace sim {

// The counted steps of writing and replacing files.
enum class FileStep : uint8_t { Open, Write, Flush, Close, Copy, Replace, Remove };

struct Files {
    // Every step of these kinds fails.
    std::set<FileStep> failing;
    // Steps that fail, named as the step log names them, e.g.
    // "replace live.dat.tmp -> live.dat".
    std::set<std::string> failingSteps;
    // The Nth counted step (from 1) fails, once; 0 = none.
    uint32_t failAtStep = 0;
    // The process stops just before the Nth counted step (from 1): that step
    // and every later change to any file never happen, as when the game dies
    // at that point. 0 = never.
    uint32_t crashAtStep = 0;
    // The same before the first step named so, e.g. "replace pending.dat ->
    // checkpoint.dat"; empty = never.
    std::string crashBeforeStep;
    bool crashed = false;
    // Counted steps so far, and each as "open checkpoint.dat.tmp",
    // "copy live.dat -> live.dat.bak.tmp", "remove live.dat.tmp" and so on
    // (file names only).
    uint32_t steps = 0;
    std::vector<std::string> stepLog;
    // Each logged step as in stepLog, with the thread that took it.
    std::vector<std::pair<std::string, std::thread::id>> stepThreads;
    // The thread that takes the Nth counted step (from 1) stops just before
    // it until ReleaseHeldStep: a write caught in the middle. 0 = never.
    uint32_t holdAtStep = 0;
    // The disk has no room: a file still opens (created or truncated) but
    // no byte reaches it, a copy leaves its target truncated, and moves and
    // removals work, as on a full NTFS volume.
    bool diskFull = false;
    // The disk becomes full at the Nth counted step (from 1): that step and
    // every later one meet a full disk. 0 = never.
    uint32_t diskFullFromStep = 0;
    // Reads of open files fail.
    bool failReads = false;
    // Files (by name, e.g. "checkpoint.dat") whose status cannot be had: the
    // system answers "Access is denied." instead of found or not found.
    std::set<std::string> statusDenied;
    // Folders (by name, e.g. "GTA San Andreas User Files") that cannot be
    // listed, as another account's folder.
    std::set<std::string> listDenied;
    // Bytes handed out by every read of a file so far.
    uint64_t bytesRead = 0;

    std::u16string currentDirectory = u"C:\\Games\\GTA San Andreas";
    bool currentDirectoryUnavailable = false;
    // Unix seconds when the simulated tick count was 0.
    uint64_t unixTimeBase = 1700000000;
};

Files& FilesState();
// True when no file may change any more (after a simulated crash).
bool FilesFrozen();
// Waits (up to 10 s) until a thread stands at the held step; false if none came.
bool WaitForHeldStep();
// Lets the thread at the held step go on.
void ReleaseHeldStep();
// The game dies right after its next save file is written whole: no file
// changes any more.
inline void CrashAfterNextGameSave() {
    SavesState().afterSaveWritten = [] { FilesState().crashAtStep = FilesState().steps + 1; };
}

}  // namespace sim
