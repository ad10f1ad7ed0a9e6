// A fresh simulated game process for each test, over its own temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/sim.h"
#include "sim/sim_session.h"

class SimTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "mirevale-test-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        root_ = buffer.data();
        sim::StartProcess(root_);
    }
    void TearDown() override {
        // The World a test ends with must still be one the archive writer
        // accepts, so that a rule a feature breaks shows here and not as a
        // failed save in a player's game.
        EXPECT_EQ(sim::WorldWriterRefusal(), "") << "the archive writer refuses the World the test ends with";
        // A write still in flight on the autosave's thread must not outlive
        // the test's folder or the process's state.
        sim::EndProcess();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // Writes a file at a Windows path of the simulated drive.
    void WriteHostFile(const std::u16string& path, const std::string& bytes) {
        std::filesystem::path disk = sim::HostPathOnDisk(path);
        std::filesystem::create_directories(disk.parent_path());
        std::ofstream out(disk, std::ios::binary);
        out << bytes;
    }
    std::string ReadHostFile(const std::u16string& path) {
        std::ifstream in(sim::HostPathOnDisk(path), std::ios::binary);
        std::ostringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }
    bool HostFileExists(const std::u16string& path) { return std::filesystem::exists(sim::HostPathOnDisk(path)); }

    static bool LogHas(const std::string& text) {
        std::vector<std::string> texts = sim::MainLogTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    static size_t LogCount(const std::string& text) {
        std::vector<std::string> texts = sim::MainLogTexts();
        return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
    }

    std::filesystem::path root_;
};
