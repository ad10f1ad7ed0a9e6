// WriteArchive: the World as the text of version 18.
//
// The autosave writes the whole World on the game's thread, so the text is
// built for speed: each line is formatted into a stack buffer with
// std::to_chars and appended to one output reserved up front.
#include <charconv>
#include <cstring>
#include <new>
#include <stdexcept>

#include "world/archive.h"
#include "world/archive_codec.h"
#include "world/archive_messages.h"

namespace {
namespace msg = archive_messages;
using namespace archive_codec;

// Rough bytes of the lines each record needs, for the one reservation.
constexpr size_t kBytesPerPerson = 360;
constexpr size_t kBytesPerConnection = 20;
constexpr size_t kBytesPerMessage = 1700;  // a full text with every byte escaped
constexpr size_t kBytesFixed = 4096;

[[noreturn]] void Fail(const char* message) { throw std::runtime_error(message); }

// One line of the archive, formatted on the stack. The longest line is a
// person line (41 tokens of at most 16 characters); mail lines, whose text
// may be longer, are written straight into the output.
class Line {
public:
    Line(std::string& out, const char* lineEnd, size_t lineEndSize)
        : out_(out), lineEnd_(lineEnd), lineEndSize_(lineEndSize) {}

    Line& Word(const char* word) {
        size_t size = std::strlen(word);
        std::memcpy(end_, word, size);
        end_ += size;
        return *this;
    }
    Line& U(uint64_t value) {
        Blank();
        end_ = std::to_chars(end_, end_ + 20, value).ptr;
        return *this;
    }
    Line& I(int32_t value) {
        Blank();
        end_ = std::to_chars(end_, end_ + 11, value).ptr;
        return *this;
    }
    Line& F(float value) {
        Blank();
        end_ = WriteFloat9(end_, value);
        return *this;
    }
    Line& F3(const Vec3f& point) { return F(point[0]).F(point[1]).F(point[2]); }
    // A byte flag: any non-zero byte is written "1".
    Line& B(uint8_t value) { return U(value != 0 ? 1 : 0); }
    void End() {
        std::memcpy(end_, lineEnd_, lineEndSize_);
        end_ += lineEndSize_;
        out_.append(buffer_, static_cast<size_t>(end_ - buffer_));
        end_ = buffer_;
    }

private:
    void Blank() {
        if (end_ != buffer_) *end_++ = ' ';
    }

    std::string& out_;
    const char* lineEnd_;
    size_t lineEndSize_;
    char buffer_[1024];
    char* end_ = buffer_;
};

// Everything the reader checks on a person line: the presence rule, then
// every bound of the other token groups, the journal's name rule, the
// uniqueness of a relative's role and the commitment block.
void CheckPerson(const World& w, const PersonRecord& p, uint32_t lineNumber, RelativeRoles& relatives) {
    if (!ValidatePresenceBlock(p)) Fail(msg::kInvalidPresenceState);
    const uint32_t n = static_cast<uint32_t>(w.persons.size());
    bool ok = IdentityGroupValid(p, lineNumber) && SocialGroupValid(p) && JournalGroupValid(p) && JournalHasName(p) &&
              EncounterGroupValid(p) && GrievanceValid(p) && NewsGroupValid(p, n) &&
              FamilyGroupValid(p, lineNumber, w.persons) && ProvocationGroupValid(p) && FeudGroupValid(p) &&
              HouseholdGroupValid(p) && ValidateRelationshipBlock(p);
    if (ok && p.familyRoot != 0) ok = relatives.Insert(p.familyRoot, p.familyRole);
    if (!ok) Fail(msg::kInvalidSocialState);
}

void WritePersonLine(Line& line, const PersonRecord& p) {
    line.U(p.id).B(p.female).U(p.meetings);
    line.I(p.model).I(p.pedType).F3(p.position).F(p.heading).F(p.health).U(p.area).B(p.present).B(p.alive);
    line.U(p.knowledge).I(p.affinity).U(p.anger).U(p.streetTalks).U(p.lastReaction);
    line.U(p.familiarity).U(p.encounters).U(p.helped).U(p.lastInteraction).B(p.journal);
    line.U(p.robbed).U(p.helpBits).U(p.grievance).U(p.newsSource).U(p.newsKind);
    line.U(p.familyRoot).U(p.familyRole).B(p.rootFemale).U(p.provocations).U(p.blocked).U(p.feud).U(p.romanceLevel);
    line.U(p.householdKind).U(p.dates).U(p.nightsTogether).U(p.datesAtLastNight).U(p.pregnancy).U(p.pregnancyMinutes);
    line.End();
}

bool HasRoutineLine(const PersonRecord& p) {
    return p.routineAssigned != 0 || p.lastActivityDay != 0 || p.lastReplyEffect != 0 || p.outings != 0 ||
           p.flags != 0;
}

// "text" with a backslash before every quote and backslash.
void AppendQuoted(std::string& out, const std::string& text) {
    out += '"';
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"' || text[i] == '\\') {
            out.append(text, start, i - start);
            out += '\\';
            start = i;
        }
    }
    out.append(text, start, std::string::npos);
    out += '"';
}

class ArchiveWriter {
public:
    ArchiveWriter(const World& w, std::string& out, ArchiveLineEnd lineEnd)
        : w_(w),
          out_(out),
          lineEnd_(lineEnd == ArchiveLineEnd::CrLf ? "\r\n" : "\n"),
          lineEndSize_(lineEnd == ArchiveLineEnd::CrLf ? 2 : 1),
          line_(out, lineEnd_, lineEndSize_),
          n_(static_cast<uint32_t>(w.persons.size())) {}

    void Write() {
        out_.reserve(out_.size() + kBytesFixed + w_.persons.size() * kBytesPerPerson +
                     w_.connections.size() * kBytesPerConnection + w_.mailbox.size() * kBytesPerMessage);
        line_.Word("MIREVALE").U(kArchiveVersion).End();
        line_.U(n_).End();
        Persons();
        Meetings();
        Connections();
        Routines();
        Mail();
        Consequences();
        Community();
        line_.Word("BONDS");
        if (!ValidateBonds(w_, n_)) Fail(msg::kInvalidBonds);
        for (int32_t mood : w_.districtMood) line_.I(mood);
        line_.U(w_.weekStats.week);
        for (uint32_t counter : w_.weekStats.counters) line_.U(counter);
        const ActiveRequest& r = w_.activeRequest;
        line_.U(r.requester).U(r.kind).U(r.partner).U(r.state).U(r.amount).U(r.due).End();
        Relationships();
        Stories();
    }

private:
    void Persons() {
        RelativeRoles relatives(n_);
        for (uint32_t k = 1; k <= n_; ++k) {
            const PersonRecord& p = w_.persons[k - 1];
            CheckPerson(w_, p, k, relatives);
            WritePersonLine(line_, p);
        }
    }

    void Meetings() {
        if (w_.appointments.size() > kMaxAppointments) Fail(msg::kTooManyAppointments);
        line_.Word("MEETINGS").U(w_.appointments.size()).End();
        for (size_t i = 0; i < w_.appointments.size(); ++i) {
            const Appointment& a = w_.appointments[i];
            if (!AppointmentValid(a, n_)) Fail(msg::kInvalidAppointment);
            // The reader takes one appointment per person.
            for (size_t j = 0; j < i; ++j) {
                if (w_.appointments[j].personId == a.personId) Fail(msg::kInvalidAppointment);
            }
            line_.U(a.personId).U(a.state).U(a.msUntilStart).U(a.graceMs).F(a.x).F(a.y).F(a.z).U(a.activity).End();
        }
    }

    void Connections() {
        if (w_.honor < -kScaleLimit || w_.honor > kScaleLimit || w_.connections.size() > kMaxConnections || w_.savedAt > kSavedAtCap) {
            Fail(msg::kInvalidWorldState);
        }
        line_.Word("WORLD").I(w_.honor).U(w_.connections.size()).U(w_.savedAt).End();
        KeySet pairs(w_.connections.size());
        for (const Connection& c : w_.connections) {
            if (!ConnectionFieldsValid(c, n_) || !pairs.Insert(PairKey(c.a, c.b))) Fail(msg::kInvalidConnection);
            line_.U(c.a).U(c.b).U(c.kind).End();
        }
    }

    void Routines() {
        if (w_.clock > kClockCap || w_.nextMessageId == 0 || w_.nextMessageId > kClockCap ||
            w_.mailbox.size() > kMaxMessages) {
            Fail(msg::kInvalidSocialWorld);
        }
        size_t count = 0;
        for (const PersonRecord& p : w_.persons) count += HasRoutineLine(p);
        line_.Word("LIFE").U(w_.clock).U(w_.nextMessageId).U(count).End();
        for (const PersonRecord& p : w_.persons) {
            if (!HasRoutineLine(p)) continue;
            if (!RoutineValid(p)) Fail(msg::kInvalidRoutine);
            line_.U(p.id).B(p.routineAssigned).F3(p.home).F3(p.work).F3(p.socialSpot);
            line_.U(p.lastActivityDay).U(p.lastReplyEffect).U(p.outings).U(p.flags).U(p.busyUntil).End();
        }
    }

    void Mail() {
        line_.Word("MAIL").U(w_.mailbox.size()).End();
        uint32_t previousId = 0;
        for (const Message& m : w_.mailbox) {
            if (m.id <= previousId || m.id >= w_.nextMessageId || m.personId == 0 || m.personId > n_ ||
                m.subjectId > n_ || m.kind > kMessageKindMax || m.time > kClockCap || m.text.empty() ||
                m.text.size() > kMaxMessageTextBytes || SanitizeText(m.text, kMaxMessageTextBytes) != m.text) {
                Fail(msg::kInvalidMail);
            }
            previousId = m.id;
            char head[128];
            char* end = head;
            for (uint64_t value : {uint64_t{m.id}, uint64_t{m.personId}, uint64_t{m.subjectId}, uint64_t{m.kind},
                                   m.time, uint64_t{m.outgoing}, uint64_t{m.unread}, uint64_t{m.viaCall}}) {
                end = std::to_chars(end, head + sizeof(head), value).ptr;
                *end++ = ' ';
            }
            out_.append(head, static_cast<size_t>(end - head));
            AppendQuoted(out_, m.text);
            out_.append(lineEnd_, lineEndSize_);
        }
    }

    void Consequences() {
        if (w_.consequences.size() > kMaxConsequences) Fail(msg::kTooManyConsequences);
        line_.Word("LATER").U(w_.consequences.size()).End();
        for (const Consequence& c : w_.consequences) {
            if (!ConsequenceValid(c, n_, kHighestConsequenceKind)) Fail(msg::kInvalidConsequence);
            line_.U(c.person).U(c.kind).U(c.other).U(c.due).End();
        }
    }

    void Community() {
        if (w_.nextIncidentId == 0 || w_.nextIncidentId > kClockCap) Fail(msg::kInvalidIncidentCounter);
        size_t count = 0;
        for (const PersonRecord& p : w_.persons) count += !IsCommunityBlockEmpty(p);
        line_.Word("COMMUNITY").U(w_.nextIncidentId).U(count).End();
        for (const PersonRecord& p : w_.persons) {
            if (IsCommunityBlockEmpty(p)) continue;
            if (!ValidateCommunityBlock(p, n_) || (p.incidentId != 0 && p.incidentId >= w_.nextIncidentId)) {
                Fail(msg::kInvalidCommunityMemory);
            }
            line_.U(p.id).I(p.communityOpinion).U(p.space).U(p.recentContacts).U(p.lastContact);
            line_.U(p.lastFavourDay).U(p.lastRescueDay).U(p.incidentId).U(p.incidentVictim).U(p.incidentSource);
            line_.U(p.incidentKind).U(p.incidentScope).U(p.incidentMinute).U(p.lastTold).U(p.driveWarnings);
            line_.U(p.lastVehicleHit).End();
        }
    }

    void Relationships() {
        size_t livingSpouses = 0;
        size_t count = 0;
        for (const PersonRecord& p : w_.persons) {
            livingSpouses += p.commitment == kCommitmentMarried && p.alive != 0;
            count += !IsRelationshipBlockEmpty(p);
        }
        if (livingSpouses > 1) Fail(msg::kMultipleLivingSpouses);
        line_.Word("RELATIONSHIPS").U(count).End();
        for (const PersonRecord& p : w_.persons) {
            if (IsRelationshipBlockEmpty(p)) continue;
            line_.U(p.id).U(p.commitment).U(p.ceremonyVenue).U(p.partnerSince).U(p.lastRelationshipTalk);
            line_.U(p.engagedAt).U(p.marriedAt).End();
        }
    }

    void Stories() {
        if (!ValidateStories(w_, n_)) Fail(msg::kInvalidStories);
        size_t count = 0;
        for (const PersonRecord& p : w_.persons) count += !IsStoryBlockEmpty(p);
        line_.Word("STORIES").U(count).U(w_.nextStoryId).U(w_.storyNews.size()).U(w_.sightings.size()).End();
        for (const PersonRecord& p : w_.persons) {
            if (IsStoryBlockEmpty(p)) continue;
            line_.U(p.id).U(p.grudge).U(p.severity).U(p.stance).U(p.demands).U(p.lifeState);
            line_.U(p.lastStoryEvent).U(p.nextReaction).U(p.lastPeace).U(p.nextLifeEvent).U(p.lifeUntil);
            line_.U(p.lastAsk).U(p.lastStoryKind).End();
        }
        for (const StoryNews& s : w_.storyNews) line_.U(s.id).U(s.person).U(s.other).U(s.kind).U(s.minute).End();
        for (const Sighting& s : w_.sightings) line_.U(s.personA).U(s.personB).U(s.minute).F(s.x).F(s.y).F(s.z).End();
    }

    const World& w_;
    std::string& out_;
    const char* lineEnd_;
    size_t lineEndSize_;
    Line line_;
    uint32_t n_;
};
}  // namespace

void WriteArchive(const World& world, std::string& out, ArchiveLineEnd lineEnd) {
    try {
        ArchiveWriter(world, out, lineEnd).Write();
    } catch (const std::bad_alloc&) {
        // The text could not be held in memory: nothing was written anywhere.
        Fail(msg::kWriteFailed);
    } catch (const std::length_error&) {
        Fail(msg::kWriteFailed);
    }
}
