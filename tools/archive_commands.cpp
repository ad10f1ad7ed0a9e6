#include "tools/archive_commands.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "world/archive.h"
#include "world/archive_files.h"
#include "sim/sim.h"

namespace {

constexpr const char* kCannotRead = "Mod checkpoint cannot be read";
constexpr const char* kWriteFailed = "Write failed";

// Reads the file with the plug-in's own reader, its size cap included: a file
// above the largest archive is refused before a byte of it is read, so a
// huge file costs no memory. The reader works on the simulated drive, so the
// file is reached there through a link in a temporary root.
class PluginFileReader {
public:
    PluginFileReader() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mirevale-archive-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
    }
    ~PluginFileReader() {
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    PluginFileReader(const PluginFileReader&) = delete;
    PluginFileReader& operator=(const PluginFileReader&) = delete;

    // The World read from `path`; throws the reader's messages.
    World Read(const std::string& path) {
        if (root_.empty()) throw std::runtime_error(kCannotRead);
        sim::ResetOs(root_);
        std::error_code ec;
        std::filesystem::create_directories(root_ / "C", ec);
        std::filesystem::path target = std::filesystem::absolute(path, ec);
        if (ec) throw std::runtime_error(kCannotRead);
        std::filesystem::create_symlink(target, root_ / "C" / "archive.arc", ec);
        if (ec) throw std::runtime_error(kCannotRead);
        return ReadCheckpointFile(u"C:\\archive.arc");
    }

private:
    std::filesystem::path root_;
};

// Through a temporary file and a rename, so converting a file onto itself
// never leaves half of it.
bool WriteFileWhole(const std::string& path, std::string_view bytes) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    return !ec;
}

// The refusal as printed: the message, and the line at fault where the
// refusal names one ("Corrupt social data at line 4").
void PrintRefusal(const std::runtime_error& error, std::ostream& out) {
    out << error.what();
    if (const auto* read = dynamic_cast<const ArchiveReadError*>(&error)) out << " at line " << read->Line();
    out << "\n";
}

int Check(const std::string& path, std::ostream& out) {
    try {
        World w = PluginFileReader().Read(path);
        out << "ok persons=" << w.persons.size() << "\n";
        return 0;
    } catch (const std::runtime_error& error) {
        PrintRefusal(error, out);
        return 1;
    }
}

int Convert(const std::string& from, const std::string& to, std::ostream& out) {
    ArchiveBuffer text;
    try {
        WriteArchive(PluginFileReader().Read(from), text, ArchiveLineEnd::Lf);
    } catch (const std::runtime_error& error) {
        PrintRefusal(error, out);
        return 1;
    }
    if (!WriteFileWhole(to, text.Text())) {
        out << kWriteFailed << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int RunArchiveCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    if (words.size() == 2 && words[0] == "check") return Check(words[1], out);
    if (words.size() == 3 && words[0] == "convert") return Convert(words[1], words[2], out);
    err << "usage: mirevale-sim archive check FILE | archive convert IN OUT\n";
    return 2;
}
