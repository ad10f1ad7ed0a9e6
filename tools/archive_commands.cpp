#include "tools/archive_commands.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "world/archive.h"
#include "world/archive_files.h"

namespace {

constexpr const char* kCannotRead = "Mod checkpoint cannot be read";
constexpr const char* kWriteFailed = "Write failed";

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    bytes = buffer.str();
    return true;
}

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

int Check(const std::string& path, std::ostream& out) {
    std::string bytes;
    if (!ReadFile(path, bytes)) {
        out << kCannotRead << "\n";
        return 1;
    }
    try {
        // A file cut short is refused as the plug-in refuses it.
        World w = ReadArchiveFileText(bytes);
        out << "ok persons=" << w.persons.size() << "\n";
        return 0;
    } catch (const std::runtime_error& error) {
        out << error.what() << "\n";
        return 1;
    }
}

int Convert(const std::string& from, const std::string& to, std::ostream& out) {
    std::string bytes;
    if (!ReadFile(from, bytes)) {
        out << kCannotRead << "\n";
        return 1;
    }
    ArchiveBuffer text;
    try {
        WriteArchive(ReadArchiveFileText(bytes), text, ArchiveLineEnd::Lf);
    } catch (const std::runtime_error& error) {
        out << error.what() << "\n";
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
