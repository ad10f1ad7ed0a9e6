// WriteArchive: the World as the text of version 18.
//
// A game save writes the whole World inside the game's save call and the
// autosave's writer thread writes a copy of it, so the text is built for
// speed: each line is formatted straight into the output with the archive's
// own digit writers. A file takes the text a chunk at a time; the archive's
// rules are checked first without making text (CheckArchive), so a refused
// World touches no file.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "world/archive.h"
#include "world/archive_codec.h"
#include "world/archive_messages.h"

namespace {
namespace msg = archive_messages;
using namespace archive_codec;

// Bytes of the lines each record needs, for the one reservation of a text
// held whole: a person line with a full presence block is about 430 bytes.
constexpr size_t kBytesPerPerson = 440;
constexpr size_t kBytesPerConnection = 20;
constexpr size_t kBytesPerMessage = 1700;  // a full text with every byte escaped
constexpr size_t kBytesFixed = 4096;

[[noreturn]] void Fail(const char* message) { throw std::runtime_error(message); }

// The text being built, in place in the buffer; without a buffer the rules
// are checked and no text is made.
class Output {
public:
    Output(ArchiveBuffer* out, size_t expected) : out_(out) {
        if (out_ == nullptr) return;
        out_->Clear();
        if (!out_->HasDrain()) out_->Room(expected);
    }
    char* Room(size_t size) { return out_ != nullptr ? out_->Room(size) : nullptr; }
    void Commit(const char* end) { out_->SetEnd(end); }

private:
    ArchiveBuffer* out_;
};

// "text" with a backslash before every quote and backslash; `out` has room
// for twice the text and the quotes.
char* WriteQuoted(char* out, const std::string& text) {
    *out++ = '"';
    for (char c : text) {
        if (c == '"' || c == '\\') *out++ = '\\';
        *out++ = c;
    }
    *out++ = '"';
    return out;
}

// One line of the archive, made where it is needed and written straight into
// the output: each token is followed by a blank, and the line's end takes the
// place of the last one. The longest line is a person line: 41 tokens of at
// most 16 characters, and a float may use kFloatRoom bytes while it is
// written; a mail line asks for room for its text too.
class Line {
public:
    static constexpr size_t kRoom = 1024;

    Line(Output& out, bool crlf, size_t extraRoom = 0) : out_(out), crlf_(crlf), end_(out.Room(kRoom + extraRoom)) {}

    Line& Word(std::string_view word) {
        if (end_ == nullptr) return *this;  // checking only
        std::memcpy(end_, word.data(), word.size());
        end_ += word.size();
        *end_++ = ' ';
        return *this;
    }
    Line& U(uint32_t value) {
        if (end_ == nullptr) return *this;  // checking only
        end_ = WriteU32(end_, value);
        *end_++ = ' ';
        return *this;
    }
    // Only a u32 is a U: 64-bit fields say so (U64) and counts are N, so no
    // value is cut to 32 bits by accident.
    template <typename T>
    Line& U(T value) = delete;
    Line& U64(uint64_t value) {
        if (end_ == nullptr) return *this;  // checking only
        end_ = WriteU64(end_, value);
        *end_++ = ' ';
        return *this;
    }
    Line& I(int32_t value) {
        if (end_ == nullptr) return *this;  // checking only
        end_ = WriteI32(end_, value);
        *end_++ = ' ';
        return *this;
    }
    Line& F(float value) {
        if (end_ == nullptr) return *this;  // checking only
        end_ = WriteFloat9(end_, value);
        *end_++ = ' ';
        return *this;
    }
    Line& F3(const Vec3f& point) { return F(point[0]).F(point[1]).F(point[2]); }
    Line& Quoted(const std::string& text) {
        if (end_ == nullptr) return *this;  // checking only
        end_ = WriteQuoted(end_, text);
        *end_++ = ' ';
        return *this;
    }
    // A byte flag: any non-zero byte is written "1".
    Line& B(uint8_t value) { return U(value != 0 ? 1u : 0u); }
    // A count of a list, at most its cap.
    Line& N(size_t count) { return U(static_cast<uint32_t>(count)); }
    void End() {
        if (end_ == nullptr) return;  // checking only
        if (crlf_) {
            end_[-1] = '\r';
            *end_++ = '\n';
        } else {
            end_[-1] = '\n';
        }
        out_.Commit(end_);
    }

private:
    Output& out_;
    bool crlf_;
    char* end_;
};

// Everything the reader checks on a person line: the presence rule, then
// every bound of the other token groups, the journal's name rule, the
// uniqueness of a relative's role and the commitment block.
void CheckPerson(const World& w, const PersonRecord& p, uint32_t lineNumber, RelativeRoles& relatives) {
    if (!ValidatePresenceBlock(p)) Fail(msg::kInvalidPresenceState);
    bool ok = PersonGroupsValid(p, lineNumber, w.persons) && ValidateRelationshipBlock(p);
    if (ok && p.familyRoot != 0) ok = relatives.Insert(p.familyRoot, p.familyRole);
    if (!ok) Fail(msg::kInvalidSocialState);
}

void WritePersonLine(Line line, const PersonRecord& p) {
    line.U(p.id).B(p.female).U(p.meetings);
    line.I(p.model).I(p.pedType).F3(p.position).F(p.heading).F(p.health).U(p.area).B(p.present).B(p.alive);
    line.U(p.knowledge).I(p.affinity).U(p.anger).U(p.streetTalks).U(p.lastReaction);
    line.U(p.familiarity).U(p.encounters).U(p.helped).U(p.lastInteraction).B(p.journal);
    line.U(p.robbed).U(p.helpBits).U(p.grievance).U(p.newsSource).U(p.newsKind);
    line.U(p.familyRoot).U(p.familyRole).B(p.rootFemale).U(p.provocations).U(p.blocked).U(p.feud).U(p.romanceLevel);
    line.U(p.householdKind).U(p.dates).U(p.nightsTogether).U(p.datesAtLastNight).U(p.pregnancy).U(p.pregnancyMinutes);
    line.End();
}

class ArchiveWriter {
public:
    // `out` null: the rules are checked, no text is made.
    ArchiveWriter(const World& w, ArchiveBuffer* out, ArchiveLineEnd lineEnd)
        : w_(w),
          out_(out, Line::kRoom + kBytesFixed + w.persons.size() * kBytesPerPerson +
                        w.connections.size() * kBytesPerConnection + w.mailbox.size() * kBytesPerMessage),
          crlf_(lineEnd == ArchiveLineEnd::CrLf),
          n_(static_cast<uint32_t>(w.persons.size())) {}

    void Write() {
        L().Word("MIREVALE").U(kArchiveVersion).End();
        L().U(n_).End();
        Persons();
        Meetings();
        Connections();
        Routines();
        Mail();
        Consequences();
        Community();
        if (!ValidateBonds(w_, n_)) Fail(msg::kInvalidBonds);
        Line bonds = L();
        bonds.Word("BONDS");
        for (int32_t mood : w_.districtMood) bonds.I(mood);
        bonds.U64(w_.weekStats.week);
        for (uint32_t counter : w_.weekStats.counters) bonds.U(counter);
        const ActiveRequest& r = w_.activeRequest;
        bonds.U(r.requester).U(r.kind).U(r.partner).U(r.state).U(r.amount).U64(r.due).End();
        Relationships();
        Stories();
    }

private:
    Line L() { return Line(out_, crlf_); }

    // The person lines; on the way, how many lines each optional block
    // section will have, so no section needs a pass of its own to count.
    void Persons() {
        RelativeRoles relatives(n_);
        for (uint32_t k = 1; k <= n_; ++k) {
            const PersonRecord& p = w_.persons[k - 1];
            CheckPerson(w_, p, k, relatives);
            WritePersonLine(L(), p);
            const uint8_t lines = BlockLinesOf(p);
            blockLines_[k - 1] = lines;
            routineLines_ += (lines & kRoutineLine) != 0;
            communityLines_ += (lines & kCommunityLine) != 0;
            relationshipLines_ += (lines & kRelationshipLine) != 0;
            storyLines_ += (lines & kStoryLine) != 0;
            livingSpouses_ += p.commitment == kCommitmentMarried && p.alive != 0;
        }
    }

    void Meetings() {
        if (w_.appointments.size() > kMaxAppointments) Fail(msg::kTooManyAppointments);
        L().Word("MEETINGS").N(w_.appointments.size()).End();
        for (size_t i = 0; i < w_.appointments.size(); ++i) {
            const Appointment& a = w_.appointments[i];
            if (!AppointmentValid(a, n_)) Fail(msg::kInvalidAppointment);
            // The reader takes one appointment per person.
            for (size_t j = 0; j < i; ++j) {
                if (w_.appointments[j].personId == a.personId) Fail(msg::kInvalidAppointment);
            }
            L().U(a.personId).U(a.state).U(a.msUntilStart).U(a.graceMs).F(a.x).F(a.y).F(a.z).U(a.activity).End();
        }
    }

    void Connections() {
        if (w_.honor < -kScaleLimit || w_.honor > kScaleLimit || w_.connections.size() > kMaxConnections ||
            w_.savedAt > kSavedAtCap) {
            Fail(msg::kInvalidWorldState);
        }
        L().Word("WORLD").I(w_.honor).N(w_.connections.size()).U64(w_.savedAt).End();
        KeySet pairs(w_.connections.size());
        for (const Connection& c : w_.connections) {
            if (!ConnectionFieldsValid(c, n_) || !pairs.Insert(PairKey(c.a, c.b))) Fail(msg::kInvalidConnection);
            L().U(c.a).U(c.b).U(c.kind).End();
        }
    }

    void Routines() {
        if (w_.clock > kClockCap || w_.nextMessageId == 0 || w_.nextMessageId > kClockCap ||
            w_.mailbox.size() > kMaxMessages) {
            Fail(msg::kInvalidSocialWorld);
        }
        L().Word("LIFE").U64(w_.clock).U(w_.nextMessageId).N(routineLines_).End();
        for (const PersonRecord& p : w_.persons) {
            if ((blockLines_[p.id - 1] & kRoutineLine) == 0) continue;
            if (!RoutineValid(p)) Fail(msg::kInvalidRoutine);
            Line line = L();
            line.U(p.id).B(p.routineAssigned).F3(p.home).F3(p.work).F3(p.socialSpot);
            line.U(p.lastActivityDay).U(p.lastReplyEffect).U(p.outings).U(p.flags).U(p.busyUntil).End();
        }
    }

    void Mail() {
        L().Word("MAIL").N(w_.mailbox.size()).End();
        uint32_t previousId = 0;
        for (const Message& m : w_.mailbox) {
            if (m.id <= previousId || m.id >= w_.nextMessageId || m.personId == 0 || m.personId > n_ ||
                m.subjectId > n_ || m.kind > kMessageKindMax || m.time > kClockCap || m.text.empty() ||
                !IsSanitizedText(m.text, kMaxMessageTextBytes)) {
                Fail(msg::kInvalidMail);
            }
            previousId = m.id;
            Line line(out_, crlf_, 2 * m.text.size());
            line.U(m.id).U(m.personId).U(m.subjectId).U(m.kind).U64(m.time);
            line.B(m.outgoing).B(m.unread).B(m.viaCall).Quoted(m.text).End();
        }
    }

    void Consequences() {
        if (w_.consequences.size() > kMaxConsequences) Fail(msg::kTooManyConsequences);
        L().Word("LATER").N(w_.consequences.size()).End();
        for (const Consequence& c : w_.consequences) {
            if (!ConsequenceValid(c, n_, kHighestConsequenceKind)) Fail(msg::kInvalidConsequence);
            L().U(c.person).U(c.kind).U(c.other).U64(c.due).End();
        }
    }

    void Community() {
        if (w_.nextIncidentId == 0 || w_.nextIncidentId > kClockCap) Fail(msg::kInvalidIncidentCounter);
        L().Word("COMMUNITY").U(w_.nextIncidentId).N(communityLines_).End();
        for (const PersonRecord& p : w_.persons) {
            if ((blockLines_[p.id - 1] & kCommunityLine) == 0) continue;
            if (!ValidateCommunityBlock(p, n_) || (p.incidentId != 0 && p.incidentId >= w_.nextIncidentId)) {
                Fail(msg::kInvalidCommunityMemory);
            }
            Line line = L();
            line.U(p.id).I(p.communityOpinion).U(p.space).U(p.recentContacts).U(p.lastContact);
            line.U(p.lastFavourDay).U(p.lastRescueDay).U(p.incidentId).U(p.incidentVictim).U(p.incidentSource);
            line.U(p.incidentKind).U(p.incidentScope).U(p.incidentMinute).U(p.lastTold).U(p.driveWarnings);
            line.U(p.lastVehicleHit).End();
        }
    }

    void Relationships() {
        if (livingSpouses_ > 1) Fail(msg::kMultipleLivingSpouses);
        L().Word("RELATIONSHIPS").N(relationshipLines_).End();
        for (const PersonRecord& p : w_.persons) {
            if ((blockLines_[p.id - 1] & kRelationshipLine) == 0) continue;
            Line line = L();
            line.U(p.id).U(p.commitment).U(p.ceremonyVenue).U64(p.partnerSince).U64(p.lastRelationshipTalk);
            line.U64(p.engagedAt).U64(p.marriedAt).End();
        }
    }

    void Stories() {
        if (!ValidateStories(w_, n_)) Fail(msg::kInvalidStories);
        L().Word("STORIES").N(storyLines_).U(w_.nextStoryId).N(w_.storyNews.size()).N(w_.sightings.size()).End();
        for (const PersonRecord& p : w_.persons) {
            if ((blockLines_[p.id - 1] & kStoryLine) == 0) continue;
            Line line = L();
            line.U(p.id).U(p.grudge).U(p.severity).U(p.stance).U(p.demands).U(p.lifeState);
            line.U64(p.lastStoryEvent).U64(p.nextReaction).U64(p.lastPeace).U64(p.nextLifeEvent);
            line.U64(p.lifeUntil).U64(p.lastAsk).U(p.lastStoryKind).End();
        }
        for (const StoryNews& s : w_.storyNews) L().U(s.id).U(s.person).U(s.other).U(s.kind).U64(s.minute).End();
        for (const Sighting& s : w_.sightings) L().U(s.personA).U(s.personB).U64(s.minute).F(s.x).F(s.y).F(s.z).End();
    }

    const World& w_;
    Output out_;
    bool crlf_;
    uint32_t n_;
    // The optional lines of each record (BlockLine bits), by position.
    std::vector<uint8_t> blockLines_ = std::vector<uint8_t>(n_);
    size_t routineLines_ = 0;
    size_t communityLines_ = 0;
    size_t relationshipLines_ = 0;
    size_t storyLines_ = 0;
    size_t livingSpouses_ = 0;
};
}  // namespace

char* ArchiveBuffer::Room(size_t extra) {
    if (extra > capacity_ - size_ && drain_ != nullptr && size_ != 0) {
        drain_(context_, Text());
        size_ = 0;
    }
    if (extra > capacity_ - size_) {
        // Doubling keeps the copies linear; new char[] leaves the memory as
        // it is instead of clearing it.
        size_t capacity = drain_ != nullptr ? std::max(chunkBytes_, extra) : std::max(capacity_ * 2, size_ + extra);
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (size_ != 0) std::memcpy(grown.get(), data_.get(), size_);
        data_ = std::move(grown);
        capacity_ = capacity;
    }
    return data_.get() + size_;
}

void ArchiveBuffer::Finish() {
    if (drain_ != nullptr && size_ != 0) {
        drain_(context_, Text());
        size_ = 0;
    }
}

void WriteArchive(const World& world, ArchiveBuffer& out, ArchiveLineEnd lineEnd) {
    try {
        ArchiveWriter(world, &out, lineEnd).Write();
        out.Finish();
    } catch (const std::bad_alloc&) {
        // The text could not be held in memory: nothing was written anywhere.
        Fail(msg::kWriteFailed);
    }
}

void CheckArchive(const World& world) {
    try {
        ArchiveWriter(world, nullptr, ArchiveLineEnd::Lf).Write();
    } catch (const std::bad_alloc&) {
        Fail(msg::kWriteFailed);
    }
}

void WriteArchive(const World& world, std::string& out, ArchiveLineEnd lineEnd) {
    ArchiveBuffer buffer;
    WriteArchive(world, buffer, lineEnd);
    try {
        out.append(buffer.Text());
    } catch (const std::exception&) {
        Fail(msg::kWriteFailed);
    }
}
