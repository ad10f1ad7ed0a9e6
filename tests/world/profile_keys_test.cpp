// Profile keys: the fingerprint of a game save file, the key's form, the
// folders named by keys, and the game's save names as paths.
#include <stdexcept>
#include <string>

#include "sim_fixture.h"
#include "runtime/text_encoding.h"
#include "world/profiles.h"
#include "sim/sim_files.h"

namespace {

using ProfileKeys = SimTest;

// Ends with a separator so that file names can be appended directly.
const std::u16string kUserFiles = u"C:\\Users\\Player\\Documents\\GTA San Andreas User Files\\";

// Counts up from 0 and starts again after 255, so Bytes(16) holds 0 to 15 and Bytes(4096) holds
// sixteen full rounds.
std::string Bytes(size_t size) {
    std::string bytes;
    for (size_t i = 0; i < size; ++i) bytes += static_cast<char>(i & 0xFF);
    return bytes;
}

// Turns the outcome into text, so that a table can list successes and failures alike. Only
// std::runtime_error is caught; another kind of exception would fail the test.
std::string FingerprintMessage(const std::u16string& path) {
    try {
        ComputeSaveFingerprint(path);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no error)";
}

TEST_F(ProfileKeys, FingerprintOfSixteenBytesUnderItsName) {
    // Worked out apart from the code from the two hashes' definitions.
    WriteHostFile(kUserFiles + u"GTASAsf1.b", Bytes(16));
    // The same bytes in another folder and under a lower-case name, to show that neither changes
    // the key.
    WriteHostFile(kUserFiles + u"gtasasf1.b.copy\\gtasasf1.b", Bytes(16));
    WriteHostFile(kUserFiles + u"GTASAsf2.b", Bytes(16));
    const std::string key = ComputeSaveFingerprint(kUserFiles + u"GTASAsf1.b");
    EXPECT_EQ(key, "1c1697a0246baa580dccaf7b8be9f0db");
    EXPECT_TRUE(IsHex32Key(key));
    // Lower-case names, other folders and forward slashes give the same key;
    // another name gives another.
    EXPECT_EQ(ComputeSaveFingerprint(kUserFiles + u"gtasasf1.b.copy\\gtasasf1.b"), key);
    EXPECT_EQ(ComputeSaveFingerprint(u"C:/Users/Player/Documents/GTA San Andreas User Files/GTASAsf1.b"), key);
    // The bytes equal those of the first file, so the different key comes from the name alone.
    EXPECT_EQ(ComputeSaveFingerprint(kUserFiles + u"GTASAsf2.b"), "4b9124378f17a059a7d2cdfdcbceb530");
}

TEST_F(ProfileKeys, OneChangedByteOrNonAsciiNameGivesAnotherKey) {
    std::string changed = Bytes(4096);
    WriteHostFile(kUserFiles + u"GTASAsf3.b", changed);
    const std::string before = ComputeSaveFingerprint(kUserFiles + u"GTASAsf3.b");
    // Flips the lowest bit of one byte, here 0xA0 to 0xA1. It lies far into the file, so a
    // fingerprint that read only the beginning would miss it.
    changed[4000] ^= 1;
    WriteHostFile(kUserFiles + u"GTASAsf3.b", changed);
    EXPECT_NE(ComputeSaveFingerprint(kUserFiles + u"GTASAsf3.b"), before);
    // Only ASCII letters fold: the name's UTF-8 bytes are hashed as they are.
    WriteHostFile(kUserFiles + u"Kay\u0131t.b", Bytes(16));
    EXPECT_EQ(ComputeSaveFingerprint(kUserFiles + u"Kay\u0131t.b"), "4a037e1b9f9a3e02f114bfafa5d18763");
}

TEST_F(ProfileKeys, FingerprintRefusesWhatIsNoSaveFile) {
    // Sixteen bytes are the least that is accepted, so this file is one byte too short.
    WriteHostFile(kUserFiles + u"short.b", Bytes(15));
    WriteHostFile(kUserFiles + u"sixteen.b", Bytes(16));
    // The upper limit is 0x2000000 bytes, or 32 MiB, and is itself allowed; the next file is one
    // byte over it.
    WriteHostFile(kUserFiles + u"full.b", std::string(0x2000000, 'x'));
    WriteHostFile(kUserFiles + u"over.b", std::string(0x2000001, 'x'));
    struct Case {
        std::u16string path;
        const char* message;
    };
    // Files that are too short and too long fail with different messages. A missing file, a folder
    // and an empty path share one.
    const Case cases[] = {
        {kUserFiles + u"short.b", "GTA save fingerprint failed"},
        {kUserFiles + u"sixteen.b", "(no error)"},
        {kUserFiles + u"full.b", "(no error)"},
        {kUserFiles + u"over.b", "Unexpected GTA save file size"},
        {kUserFiles + u"missing.b", "GTA save file cannot be read"},
        {u"C:\\Users", "GTA save file cannot be read"},
        {u"", "GTA save file cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.path));
        EXPECT_EQ(FingerprintMessage(c.path), c.message);
    }
    // Left to the end because it affects every later read. The same file gave a key just before,
    // so the failure comes from the read.
    sim::FilesState().failReads = true;
    EXPECT_EQ(FingerprintMessage(kUserFiles + u"sixteen.b"), "GTA save fingerprint failed");
}

TEST_F(ProfileKeys, KeysNameTheirFoldersAndNothingElse) {
    const std::string key = "0123456789abcdef0123456789abcdef";
    const WidePath state = u"C:\\Games\\GTA San Andreas\\Mirevale";
    EXPECT_EQ(CheckpointPathForKey(state, key),
              u"C:\\Games\\GTA San Andreas\\Mirevale\\worlds\\0123456789abcdef0123456789abcdef\\checkpoint.dat");
    EXPECT_EQ(LiveSavePath(state, key),
              u"C:\\Games\\GTA San Andreas\\Mirevale\\worlds\\0123456789abcdef0123456789abcdef\\live.dat");
    // An empty key is valid here and leads to the new-game folder, while CheckpointPathForKey
    // refuses it below.
    EXPECT_EQ(LiveSavePath(state, ""), u"C:\\Games\\GTA San Andreas\\Mirevale\\worlds\\new-game\\live.dat");
    // A key is exactly 32 lower-case hex digits. The list tries upper case, 31 and 33 characters,
    // a final g, and a path that climbs out. Since the key becomes a folder name, this form also
    // keeps separators and dots out of the path.
    const std::string refused[] = {"",
                                   "0123456789ABCDEF0123456789abcdef",
                                   "0123456789abcdef0123456789abcde",
                                   "0123456789abcdef0123456789abcdef0",
                                   "..\\..\\..\\windows\\system32\\xx",
                                   "0123456789abcdef0123456789abcdeg"};
    for (const std::string& bad : refused) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(IsHex32Key(bad));
        EXPECT_THROW(CheckpointPathForKey(state, bad), std::runtime_error);
        // The empty key is left out because LiveSavePath takes it for the new game.
        if (!bad.empty()) {
            EXPECT_THROW(LiveSavePath(state, bad), std::runtime_error);
        }
    }
    // The name of the new-game folder is no key either, so it cannot be passed in directly. Each
    // function has its own message, which is why the text is checked here and not just the type.
    try {
        CheckpointPathForKey(state, "new-game");
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid mod save identity");
    }
    try {
        LiveSavePath(state, "new-game");
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid live save identity");
    }
}

TEST_F(ProfileKeys, GameSaveNamesBecomePaths) {
    const WidePath base = u"C:\\Games\\GTA San Andreas";
    struct Case {
        const char* name;
        std::string bytes;  // the buffer's content, terminator included where there is one
        std::u16string expected;
    };
    // Fills all 104 bytes without a terminator, whereas the next one has 103 characters and the
    // terminator and is the longest name that fits.
    const std::string full(104, 'a');
    const std::string longest = std::string(103, 'b') + '\0';
    // The explicit lengths keep the zero byte and what follows it in the string, as in the first
    // row, where the text after the terminator must be ignored. In the second row the single dot
    // is dropped and x is cancelled by the two dots, which leaves D:\Saves.
    const Case cases[] = {
        {"absolute drive path", std::string("C:\\Users\\P\\GTASAsf1.b\0junk", 26), u"C:\\Users\\P\\GTASAsf1.b"},
        {"forward slashes", std::string("D:/Saves/./x/../GTASAsf2.b\0", 27), u"D:\\Saves\\GTASAsf2.b"},
        {"relative to the game folder", std::string("saves\\GTASAsf3.b\0", 17),
         u"C:\\Games\\GTA San Andreas\\saves\\GTASAsf3.b"},
        {"relative going up", std::string("..\\GTASAsf4.b\0", 14), u"C:\\Games\\GTASAsf4.b"},
        {"network share", std::string("\\\\server\\share\\GTASAsf5.b\0", 26), u"\\\\server\\share\\GTASAsf5.b"},
        {"rooted on the base's drive", std::string("\\Saves\\GTASAsf6.b\0", 18), u"C:\\Saves\\GTASAsf6.b"},
        {"Western code page", std::string("C:\\Caf\xE9\\GTASAsf7.b\0", 19), u"C:\\Caf\u00E9\\GTASAsf7.b"},
        {"103 bytes and the terminator", longest, u"C:\\Games\\GTA San Andreas\\" + std::u16string(103, u'b')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string buffer = c.bytes;
        // Pads each name with zeros to the fixed size passed to the function.
        buffer.resize(104, '\0');
        EXPECT_EQ(ResolveNativeSavePath(buffer.data(), 104, base), c.expected);
    }
    struct Refusal {
        const char* name;
        std::string buffer;
    };
    // Both would otherwise yield a wrong path: the first has no end within the buffer, and the
    // second names no file.
    const Refusal refusals[] = {{"no terminator in 104 bytes", full}, {"empty name", std::string(104, '\0')}};
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        try {
            ResolveNativeSavePath(r.buffer.data(), r.buffer.size(), base);
            ADD_FAILURE();
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Native save filename unavailable");
        }
    }
}

}  // namespace
