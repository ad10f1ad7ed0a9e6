// The new-game live file's failing steps and the line each one logs: the
// step's message, the file and the system's reason.
#pragma once

struct LiveFileFault {
    const char* step;      // as the simulated platform's step log names it
    const char* message;   // the log line
    bool backupIsOldLive;  // the old live file had already become the backup
};

inline constexpr LiveFileFault kLiveFileFaults[] = {
    {"open live.dat.tmp",
     "Archive flush failed: C:\\Games\\GTA San Andreas\\Mirevale\\worlds\\new-game\\live.dat.tmp: Access is denied.",
     false},
    {"write live.dat.tmp",
     "Archive flush failed: C:\\Games\\GTA San Andreas\\Mirevale\\worlds\\new-game\\live.dat.tmp: Access is denied.",
     false},
    {"flush live.dat.tmp",
     "Archive flush failed: C:\\Games\\GTA San Andreas\\Mirevale\\worlds\\new-game\\live.dat.tmp: Access is denied.",
     false},
    {"close live.dat.tmp",
     "Archive flush failed: C:\\Games\\GTA San Andreas\\Mirevale\\worlds\\new-game\\live.dat.tmp: Access is denied.",
     false},
    {"copy live.dat -> live.dat.bak.tmp",
     "Archive backup failed: copy_file: C:\\Games\\GTA San Andreas\\Mirevale\\worlds\\new-game\\live.dat -> "
     "C:\\Games\\GTA San Andreas\\Mirevale\\worlds\\new-game\\live.dat.bak.tmp: Access is denied.",
     false},
    {"replace live.dat.bak.tmp -> live.dat.bak",
     "Archive backup failed: copy_file: C:\\Games\\GTA San Andreas\\Mirevale\\worlds\\new-game\\live.dat -> "
     "C:\\Games\\GTA San Andreas\\Mirevale\\worlds\\new-game\\live.dat.bak: Access is denied.",
     false},
    {"replace live.dat.tmp -> live.dat",
     "Archive replacement failed: C:\\Games\\GTA San Andreas\\Mirevale\\worlds\\new-game\\live.dat.tmp -> "
     "C:\\Games\\GTA San Andreas\\Mirevale\\worlds\\new-game\\live.dat: Access is denied.",
     true},
};
