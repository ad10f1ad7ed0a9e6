// libFuzzer target of the archive reader: every input either reads or is
// refused with one of the reader's messages, and a World the reader takes is
// one the writer takes, whose text reads back to the same text.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "world/archive.h"
#include "world/archive_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    World read;
    try {
        read = ReadArchive(text);
    } catch (const std::runtime_error& error) {
        const auto& known = archive_messages::kReaderMessages;
        if (std::find(known.begin(), known.end(), std::string_view(error.what())) == known.end()) {
            std::fprintf(stderr, "refused with a message that is not the reader's: \"%s\"\n", error.what());
            std::abort();
        }
        return 0;
    }
    // Anything thrown from here on escapes, and libFuzzer reports it.
    std::string once;
    WriteArchive(read, once);
    std::string twice;
    WriteArchive(ReadArchive(once), twice);
    if (once != twice) {
        std::fprintf(stderr, "the writer's text does not read back to itself\n");
        std::abort();
    }
    return 0;
}
