// The World as one plain-text archive: version 18 is written, versions 1 to
// 18 are read and upgraded. Both sides validate and refuse with a runtime
// error carrying one of the messages of world/archive_messages.h.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "world/world.h"

constexpr uint32_t kArchiveVersion = 18;
// Unix seconds of 2100-01-01 00:00:00 UTC, the latest `savedAt` the format takes.
constexpr uint64_t kSavedAtCap = 4102444800ull;
// Minute+1 values are stored game minutes plus one.
constexpr uint64_t kMinutePlusOneCap = kClockCap + 1;
// Appointments: the longest wait before a meeting and its grace period, in ms.
constexpr uint32_t kAppointmentStartCapMs = 3600000;
constexpr uint32_t kAppointmentGraceCapMs = 600000;

// LF for checkpoints (binary files), CR LF for live files (written the way a
// text-mode stream stores them). The reader takes either.
enum class ArchiveLineEnd : uint8_t { Lf, CrLf };

// Where the writer puts an archive's text. Without a drain it holds the whole
// text (the archive check and convert commands, tests); with one it holds at
// most one chunk and hands each full chunk to the drain, so writing a large
// World to a file never holds the whole text in memory.
class ArchiveBuffer {
public:
    // Takes the next piece of the text; throws to stop the writer.
    using Drain = void (*)(void* context, std::string_view bytes);

    ArchiveBuffer() = default;
    ArchiveBuffer(size_t chunkBytes, Drain drain, void* context)
        : drain_(drain), context_(context), chunkBytes_(chunkBytes) {}
    ArchiveBuffer(const ArchiveBuffer&) = delete;
    ArchiveBuffer& operator=(const ArchiveBuffer&) = delete;

    // The text held now: all of it without a drain, else what is not drained yet.
    std::string_view Text() const { return {data_.get(), size_}; }
    void Clear() { size_ = 0; }
    // The writer's side: room for `extra` more bytes at the end of the text,
    // then the new end.
    char* Room(size_t extra);
    void SetEnd(const char* end) { size_ = static_cast<size_t>(end - data_.get()); }
    // Hands what is left to the drain (nothing without one).
    void Finish();
    bool HasDrain() const { return drain_ != nullptr; }

private:
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
    Drain drain_ = nullptr;
    void* context_ = nullptr;
    size_t chunkBytes_ = 0;
};

// Writes the version-18 archive of `world` as the whole of `out`. Throws a
// writer message when the World breaks a rule ("Write failed" when the text
// cannot be held in memory); `out` may then hold part of the text, so callers
// write into memory first and only then touch a file.
void WriteArchive(const World& world, ArchiveBuffer& out, ArchiveLineEnd lineEnd = ArchiveLineEnd::Lf);
// Every rule the writer checks, without making any text: throws the message
// WriteArchive would throw for this World.
void CheckArchive(const World& world);
// The same, appended to `out`, which keeps its content on a failure.
void WriteArchive(const World& world, std::string& out, ArchiveLineEnd lineEnd = ArchiveLineEnd::Lf);
// The reader's refusal: what() is the reader message, and Line() the line of
// the text (counted from 1) that holds the token the reader was taking when
// it refused, or the last token it took (for a rule that a group of tokens,
// a section or the whole file breaks, the last token of that group).
class ArchiveReadError : public std::runtime_error {
public:
    ArchiveReadError(const char* message, uint32_t line) : std::runtime_error(message), line_(line) {}
    uint32_t Line() const { return line_; }

private:
    uint32_t line_;
};

// A fresh World filled from an archive of any version 1..18; a leading UTF-8
// byte order mark is skipped. Throws an ArchiveReadError; nothing outside
// the returned World is touched.
World ReadArchive(std::string_view text);

// Bytes below 0x20 become blanks; a text longer than `limit` bytes is cut
// there and further back while the cut would split a UTF-8 sequence.
std::string SanitizeText(std::string_view text, size_t limit);
// Finite, |x| and |y| below 30000, |z| below 10000 (game units).
bool IsValidWorldPosition(float x, float y, float z);
// The point with each coordinate moved inside those limits (to the nearest
// value below them; a coordinate that is not finite becomes 0), so a point
// computed from a valid one (an offset near the map's edge) stays saveable.
Vec3f ClampToWorldLimits(const Vec3f& point);

bool ValidatePresenceBlock(const PersonRecord& person);
bool ValidateRelationshipBlock(const PersonRecord& person);
bool ValidateCommunityBlock(const PersonRecord& person, uint32_t personCount);
bool ValidateStoryBlock(const PersonRecord& person);
bool ValidateBonds(const World& world, uint32_t personCount);
bool ValidateStories(const World& world, uint32_t personCount);

bool IsRelationshipBlockEmpty(const PersonRecord& person);
bool IsCommunityBlockEmpty(const PersonRecord& person);
bool IsStoryBlockEmpty(const PersonRecord& person);
