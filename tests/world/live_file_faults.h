// The live file's failing steps and the message each one gives.
#pragma once

#include "sim/sim_files.h"

struct LiveFileFault {
    sim::FileStep step;
    const char* message;
};

inline constexpr LiveFileFault kLiveFileFaults[] = {
    {sim::FileStep::Open, "Archive flush failed"},  {sim::FileStep::Write, "Archive flush failed"},
    {sim::FileStep::Flush, "Archive flush failed"}, {sim::FileStep::Close, "Archive flush failed"},
    {sim::FileStep::Copy, "Archive backup failed"}, {sim::FileStep::Replace, "Archive replacement failed"},
};
