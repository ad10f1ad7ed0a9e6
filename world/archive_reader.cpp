// ReadArchive: a fresh World from the text of any version 1 to 18.
//
// Tokens are read in groups; after each group the reader checks that every
// token parsed and every field read so far keeps its bound, and raises that
// group's message otherwise (the first broken rule wins). Counts are checked
// against their caps before anything is read or kept by them, a quoted text
// is capped while it is read, and an unsigned token never takes a sign.
#include <charconv>
#include <stdexcept>

#include "world/archive.h"
#include "world/archive_codec.h"
#include "world/archive_messages.h"

namespace {
namespace msg = archive_messages;
using namespace archive_codec;

// Must be the whole first token, in this case; a longer word that begins with it is refused.
constexpr std::string_view kMagic = "MIREVALE";

// A fixed set, independent of the locale. The carriage return is in it, so files with either kind
// of line ending read the same.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The archive's tokens: runs of bytes between runs of white space. Like a
// stream, it fails for good at the first token that does not parse, and
// every later read does nothing, so a group is read and then checked once.
class Tokens {
public:
    // Keeps a view, not a copy: the text must outlive this object.
    explicit Tokens(std::string_view text) : text_(text) {}

    bool Ok() const { return ok_; }
    // The line, counted from 1, where the reading went wrong: the token that
    // did not parse, else the first token of the group read since the last
    // check passed, else (a rule over what is read already) the last token.
    uint32_t Line() const {
        // A failed token stays the last one noted, because later reads return before they note
        // anything. If the text ran out, that is the last token present. For a header "MIREVALE 19
        // 5" each token parses but the version is refused, so the start of the group, the magic
        // word, gives the line.
        const size_t at = ok_ && groupOpen_ ? groupStart_ : tokenStart_;
        uint32_t line = 1;
        // Walks the text from its start, which is acceptable because a line is asked for only when
        // a refusal is thrown.
        for (size_t i = 0; i < at; ++i) line += text_[i] == '\n' ? 1u : 0u;
        return line;
    }
    // A check passed: the next token opens a new group.
    void CloseGroup() { groupOpen_ = false; }
    // True when only white space is left.
    bool AtEnd() {
        SkipSpace();
        // Puts the mark on the leftover token, so that the refusal names its line. This works
        // because the last check has closed its group, and Line() then uses tokenStart_.
        if (pos_ < text_.size()) tokenStart_ = pos_;
        return pos_ == text_.size();
    }

    // A wrong word counts as a failed token; the caller's next check turns it into a message.
    void Word(std::string_view expected) {
        std::string_view token;
        if (Next(token) && token != expected) ok_ = false;
    }
    void U32(uint32_t& out) { Unsigned(out); }
    void U64(uint64_t& out) { Unsigned(out); }
    // A leading minus is taken, a leading plus is not.
    void I32(int32_t& out) {
        std::string_view token;
        if (Next(token)) Parse(token, out);
    }
    void F32(float& out) {
        std::string_view token;
        if (!Next(token)) return;
        // Plain decimal notation only: from_chars would also take "inf" and "nan".
        size_t first = token[0] == '-' ? 1 : 0;
        // Looks only at the first character after an optional minus. "-" alone, "+1" and "-inf"
        // fail, ".5" passes, and so does "1e-05", the form WriteFloat9 gives to small magnitudes.
        if (first == token.size() || !(IsDigit(token[first]) || token[first] == '.')) {
            ok_ = false;
            return;
        }
        const char* end = token.data() + token.size();
        auto [ptr, ec] = std::from_chars(token.data(), end, out, std::chars_format::general);
        // Refuses a number beyond a float's range, such as 1e99, and a token with a tail, such as
        // "1.5x".
        if (ec != std::errc() || ptr != end) ok_ = false;
    }
    void F3(Vec3f& out) {
        F32(out[0]);
        F32(out[1]);
        F32(out[2]);
    }
    // A byte flag: a u32 that must be 0 or 1.
    void Flag(uint8_t& out) {
        // Starts at 0 so that the cast below has a defined value even when the read does nothing.
        uint32_t value = 0;
        Unsigned(value);
        // Tested before the narrowing: 256 would otherwise become 0 as a byte and pass for a valid
        // flag.
        if (value > 1) ok_ = false;
        out = static_cast<uint8_t>(value);
    }
    void Flag(bool& out) {
        uint8_t value = 0;
        Flag(value);
        out = value != 0;
    }
    // A double-quoted text with backslash escapes, at most `cap` bytes once
    // unescaped; the reading stops as soon as the cap is passed.
    void Quoted(std::string& out, size_t cap) {
        // Does not go through Next, since the text may hold spaces, so it has to repeat the stop
        // after a failure. Without it the mark of the failed token would move.
        if (!ok_) return;
        SkipSpace();
        // Noted before the quote is looked for, so that a token without one is reported on its own
        // line.
        if (pos_ < text_.size()) NoteToken(pos_);
        if (pos_ == text_.size() || text_[pos_] != '"') {
            ok_ = false;
            return;
        }
        ++pos_;
        out.clear();
        for (;;) {
            // Tested before each byte, so out never holds more than cap + 1 bytes. With a cap of
            // 3, "abc" passes and "abcd" fails on the turn after the d. An unclosed quote runs to
            // the end of the text and fails here too.
            if (pos_ == text_.size() || out.size() > cap) {
                ok_ = false;
                return;
            }
            char c = text_[pos_++];
            if (c == '"') break;
            if (c == '\\') {
                if (pos_ == text_.size()) {
                    ok_ = false;
                    return;
                }
                // The escaped byte stands for itself: a backslash before a quote gives the quote
                // and does not end the text, and a backslash before n gives the letter n, not a
                // line break.
                c = text_[pos_++];
            }
            out += c;
        }
        // The closing quote must end the token: "a"b is refused rather than read as two tokens.
        if (out.size() > cap || (pos_ < text_.size() && !IsSpace(text_[pos_]))) ok_ = false;
    }

private:
    void SkipSpace() {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    }
    // Gives the next token as a view into the text, or false for good once anything has failed. An
    // empty token means the text has run out, which counts as a failure; a caller that gets true
    // may therefore look at token[0].
    bool Next(std::string_view& token) {
        if (!ok_) return false;
        SkipSpace();
        size_t start = pos_;
        if (start < text_.size()) NoteToken(start);
        while (pos_ < text_.size() && !IsSpace(text_[pos_])) ++pos_;
        token = text_.substr(start, pos_ - start);
        if (token.empty()) ok_ = false;
        return ok_;
    }
    // The whole token must be the number: "12x" fails, and so does 4294967296 for a 32-bit field,
    // which does not wrap. On a failure out may keep its old value, so nothing may be used before
    // the group's check.
    template <typename T>
    void Parse(std::string_view token, T& out) {
        const char* end = token.data() + token.size();
        auto [ptr, ec] = std::from_chars(token.data(), end, out);
        if (ec != std::errc() || ptr != end) ok_ = false;
    }
    // from_chars takes no sign for an unsigned type, so "-1" never wraps.
    template <typename T>
    void Unsigned(T& out) {
        std::string_view token;
        if (Next(token)) Parse(token, out);
    }

    // Where the token taken last (or failed on) starts, and where the group
    // read since the last passed check starts.
    void NoteToken(size_t start) {
        // tokenStart_ follows each token, while groupStart_ moves only for the first one after
        // CloseGroup.
        tokenStart_ = start;
        if (!groupOpen_) groupStart_ = start;
        groupOpen_ = true;
    }

    std::string_view text_;
    // The next byte to read; it never goes past the size of the text.
    size_t pos_ = 0;
    size_t tokenStart_ = 0;
    // Has a meaning only while groupOpen_ is true.
    size_t groupStart_ = 0;
    bool groupOpen_ = false;
    // Goes from true to false once and is never set back.
    bool ok_ = true;
};

// Each turn clears the lowest set bit, so the loop runs once per set bit: 1100 becomes 1000, then
// 0, which gives 2.
uint32_t CountBits(uint32_t x) {
    uint32_t count = 0;
    for (; x != 0; x &= x - 1) ++count;
    return count;
}

// Reads one archive once, front to back. The sections carry no length, so none can be skipped, and
// later ones lean on what earlier ones left in w_: the person records, the next message id, who is
// alive. Each method reads a group of tokens and passes it to Require, which throws on the first
// broken rule, so the World is handed out only when every check has passed.
class ArchiveReader {
public:
    explicit ArchiveReader(std::string_view text) : t_(text), w_(ConstructWorld()) {}

    World Read() {
        t_.Word(kMagic);
        t_.U32(version_);
        t_.U32(n_);
        // The cap on n_ matters beyond this line: it bounds the loop over persons, the seen table
        // of Routines and several section counts.
        Require(t_.Ok() && version_ >= 1 && version_ <= kArchiveVersion && n_ <= kMaxPersons, msg::kUnsupportedArchive);
        Persons();
        if (version_ >= 6) Meetings();
        if (version_ >= 7) Connections();
        // Needs the romance level and affinity of all persons, so it can run only after Persons().
        if (version_ < 10) KeepOneLivingSpouse();
        if (version_ >= 11) {
            Routines();
            Mail();
        }
        if (version_ >= 12) Consequences();
        if (version_ >= 15) Community();
        if (version_ >= 16) Bonds();
        if (version_ >= 17) Relationships();
        if (version_ >= 18) Stories();
        // A section of a later version than the header states is left unread and is refused here.
        Require(t_.AtEnd(), msg::kUnexpectedArchiveData);
        // Moves the World out, so Read is good for a single call.
        return std::move(w_);
    }

private:
    bool From(uint32_t first) const { return version_ >= first; }

    // The condition is worked out before the call, and callers put t_.Ok() first in it so that the
    // rules are not tried on half-read fields. Passing closes the group; a second Require with no
    // read in between reports the line of the last token.
    void Require(bool ok, const char* message) {
        if (!ok) throw ArchiveReadError(message, t_.Line());
        t_.CloseGroup();
    }

    // A section header of the word and a count of at most `cap`.
    uint32_t SectionCount(std::string_view word, uint32_t cap, const char* message) {
        uint32_t count = 0;
        t_.Word(word);
        t_.U32(count);
        Require(t_.Ok() && count <= cap, message);
        return count;
    }

    // The id that opens a line of a person's optional block: above the
    // previous line's and within the person count.
    PersonRecord& BlockLine(uint32_t& previousId, const char* message) {
        // previousId starts at 0 in each section, so id 0 is refused and id - 1 cannot wrap.
        // Strictly rising ids also rule out a second line for one person. After 4, another 4 is
        // refused and 7 gives persons[6]. Callers write into the record before they check it,
        // which is harmless to them because a refusal throws the whole World away.
        uint32_t id = 0;
        t_.U32(id);
        Require(t_.Ok() && id > previousId && id <= n_, message);
        previousId = id;
        return w_.persons[id - 1];
    }

    void Persons() {
        // Lives across the whole loop, since a pair is compared with those of all earlier persons.
        RelativeRoles relatives(n_);
        for (uint32_t k = 1; k <= n_; ++k) {
            PersonRecord p;
            // Fields not on the line start at 0 (the household kind too).
            p.householdKind = 0;
            Person(p, k);
            if (p.familyRoot != 0) Require(relatives.Insert(p.familyRoot, p.familyRole), msg::kDuplicateRelative);
            // Added only after its checks, so while person k is read w_.persons holds exactly the
            // k - 1 before it. FamilyGroupValid is given that list.
            w_.persons.push_back(p);
        }
    }

    // Reads one person's tokens in the order in which versions added them; the blocks must keep
    // this order. Where an older file lacks a group, some else branches derive its fields from
    // earlier ones, so these depend on the order too.
    void Person(PersonRecord& p, uint32_t k) {
        t_.U32(p.id);
        t_.Flag(p.female);
        t_.U32(p.meetings);
        Require(t_.Ok() && IdentityGroupValid(p, k), msg::kCorruptPersonRecord);
        if (From(2)) {
            t_.I32(p.model);
            t_.I32(p.pedType);
            t_.F3(p.position);
            t_.F32(p.heading);
            t_.F32(p.health);
            t_.U32(p.area);
            t_.Flag(p.present);
            t_.Flag(p.alive);
            Require(t_.Ok(), msg::kCorruptPresenceRecord);
            Require(ValidatePresenceBlock(p), msg::kInvalidPresenceData);
        }
        if (From(3)) {
            t_.U32(p.knowledge);
            t_.I32(p.affinity);
            t_.U32(p.anger);
            t_.U32(p.streetTalks);
            t_.U32(p.lastReaction);
            Require(t_.Ok() && SocialGroupValid(p), msg::kCorruptSocialData);
        } else {
            // Versions 1 and 2 keep only the meetings: any meeting sets bit 0, the bit the journal
            // rule below asks for.
            p.knowledge = p.meetings != 0 ? 1 : 0;
        }
        if (From(4)) {
            t_.U32(p.familiarity);
            t_.U32(p.encounters);
            t_.U32(p.helped);
            t_.U32(p.lastInteraction);
            t_.Flag(p.journal);
            Require(t_.Ok() && JournalGroupValid(p), msg::kCorruptJournalData);
            Require(JournalHasName(p), msg::kJournalWithoutName);
        } else {
            p.encounters = p.meetings;
            // Counts the known facts other than bit 0. In a version 3 file, knowledge 1011 in
            // binary gives familiarity 2 and a journal entry, while 1010 gives familiarity 2 but
            // no entry, as bit 0 is off. A version 1 person with 3 meetings has knowledge 1, so
            // familiarity 0 and no entry.
            p.familiarity = CountBits(p.knowledge & ~1u);
            p.journal = (p.knowledge & 1u) != 0 && p.familiarity != 0 ? 1 : 0;
        }
        if (From(5)) {
            t_.U32(p.robbed);
            t_.U32(p.helpBits);
            Require(t_.Ok() && EncounterGroupValid(p), msg::kCorruptEncounterMemory);
        } else if (p.helped != 0) {
            p.helpBits |= 1u;  // the battery help, the only help older files knew
        }
        if (From(6)) {
            t_.U32(p.grievance);
            Require(t_.Ok() && GrievanceValid(p), msg::kCorruptRelationshipMemory);
        }
        if (From(7)) {
            t_.U32(p.newsSource);
            t_.U32(p.newsKind);
            // Checked before the family tokens are read, so that a fault in either half of the
            // version 7 fields gets its own message.
            Require(t_.Ok() && NewsGroupValid(p, n_), msg::kCorruptSocialNews);
            t_.U32(p.familyRoot);
            t_.U32(p.familyRole);
            t_.Flag(p.rootFemale);
            Require(t_.Ok() && FamilyGroupValid(p, k, w_.persons), msg::kCorruptFamilyOrigin);
        }
        if (From(8)) {
            t_.U32(p.provocations);
            t_.U32(p.blocked);
            Require(t_.Ok() && ProvocationGroupValid(p), msg::kCorruptProvocationMemory);
        }
        if (From(9)) {
            t_.U32(p.feud);
            t_.U32(p.romanceLevel);
            Require(t_.Ok() && FeudGroupValid(p), msg::kCorruptFeudMemory);
        }
        if (From(10)) {
            t_.U32(p.householdKind);
            t_.U32(p.dates);
            t_.U32(p.nightsTogether);
            t_.U32(p.datesAtLastNight);
            t_.U32(p.pregnancy);
            t_.U32(p.pregnancyMinutes);
            Require(t_.Ok() && HouseholdGroupValid(p), msg::kCorruptHouseholdState);
        } else if (p.romanceLevel != 0) {
            p.householdKind = 3;  // CJ's partner
            // Level 2 gives 2 dates. This runs before KeepOneLivingSpouse, so a partner lowered
            // there from level 3 to 2 keeps 3 dates.
            p.dates = p.romanceLevel;
        }
    }

    void Meetings() {
        uint32_t count = SectionCount("MEETINGS", kMaxAppointments, msg::kCorruptAppointments);
        for (uint32_t i = 0; i < count; ++i) {
            Appointment a;
            t_.U32(a.personId);
            t_.U32(a.state);
            t_.U32(a.msUntilStart);
            t_.U32(a.graceMs);
            t_.F32(a.x);
            t_.F32(a.y);
            t_.F32(a.z);
            a.activity = 0;  // a meal, the only activity before version 11
            Require(t_.Ok() && AppointmentValid(a, n_), msg::kCorruptAppointment);
            for (const Appointment& other : w_.appointments) {
                // Compares with the appointments accepted so far. It comes before the activity
                // token is read, so a line with both faults is refused as a duplicate.
                Require(other.personId != a.personId, msg::kDuplicateAppointment);
            }
            if (From(11)) {
                t_.U32(a.activity);
                // The same rules again, now with the activity from the file in place of the 0 set
                // above.
                Require(t_.Ok() && AppointmentValid(a, n_), msg::kCorruptActivity);
            }
            w_.appointments.push_back(a);
        }
    }

    void Connections() {
        uint32_t count = 0;
        t_.Word("WORLD");
        t_.I32(w_.honor);
        // The count stands between the honor and the save time in the file, so it is read here and
        // judged with them below.
        t_.U32(count);
        t_.U64(w_.savedAt);
        Require(t_.Ok() && w_.savedAt <= kSavedAtCap && w_.honor >= -kScaleLimit && w_.honor <= kScaleLimit &&
                    count <= kMaxConnections,
                msg::kCorruptWorldState);
        w_.connections.reserve(count);
        KeySet pairs(count);
        for (uint32_t i = 0; i < count; ++i) {
            Connection c;
            t_.U32(c.a);
            t_.U32(c.b);
            t_.U32(c.kind);
            // The fields are checked first, so only pairs with valid fields enter the set. The key
            // leaves out the kind: a second connection with the same a and b is refused even if
            // its kind differs.
            Require(t_.Ok() && ConnectionFieldsValid(c, n_) && pairs.Insert(PairKey(c.a, c.b)),
                    msg::kCorruptConnection);
            w_.connections.push_back(c);
        }
    }

    // Older files could hold several partners at the top romance level; only
    // the living one CJ likes best (the first on a tie) keeps it.
    void KeepOneLivingSpouse() {
        PersonRecord* keep = nullptr;
        for (PersonRecord& p : w_.persons.AllForWriting()) {
            // The strict comparison keeps the first on a tie: affinities 40, 70, 70 keep the
            // second person.
            if (p.romanceLevel == 3 && p.alive != 0 && (keep == nullptr || p.affinity > keep->affinity)) keep = &p;
        }
        for (PersonRecord& p : w_.persons.AllForWriting()) {
            // Persons are told apart by address, so the list must not change between the two
            // loops. A dead partner at level 3 is lowered too, and with no living one keep stays
            // null and all of them are.
            if (p.romanceLevel == 3 && &p != keep) p.romanceLevel = 2;
        }
    }

    void Routines() {
        uint32_t count = 0;
        t_.Word("LIFE");
        t_.U64(w_.clock);
        t_.U32(w_.nextMessageId);
        t_.U32(count);
        Require(
            t_.Ok() && w_.clock <= kClockCap && w_.nextMessageId != 0 && w_.nextMessageId <= kClockCap && count <= n_,
            msg::kCorruptSocialWorld);
        // Ids may come in any order here, so a table finds repeats. It is indexed by the id
        // itself, hence n_ + 1 entries with entry 0 unused.
        std::vector<uint8_t> seen(n_ + 1, 0);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t id = 0;
            // A scratch record: the id is not yet checked, so there is no person to write to. A
            // new field on this line needs both a read here and a copy below.
            PersonRecord r;
            t_.U32(id);
            t_.Flag(r.routineAssigned);
            t_.F3(r.home);
            t_.F3(r.work);
            t_.F3(r.socialSpot);
            t_.U32(r.lastActivityDay);
            t_.U32(r.lastReplyEffect);
            t_.U32(r.outings);
            t_.U32(r.flags);
            t_.U32(r.busyUntil);
            // The order matters: id <= n_ has to hold before seen[id] is looked up.
            Require(t_.Ok() && id != 0 && id <= n_ && seen[id] == 0 && RoutineValid(r), msg::kCorruptRoutine);
            seen[id] = 1;
            PersonRecord& p = w_.persons[id - 1];
            p.routineAssigned = r.routineAssigned;
            p.home = r.home;
            p.work = r.work;
            p.socialSpot = r.socialSpot;
            p.lastActivityDay = r.lastActivityDay;
            p.lastReplyEffect = r.lastReplyEffect;
            p.outings = r.outings;
            p.flags = r.flags;
            p.busyUntil = r.busyUntil;
        }
    }

    void Mail() {
        uint32_t count = SectionCount("MAIL", kMaxMessages, msg::kCorruptMailbox);
        w_.mailbox.reserve(count);
        uint32_t previousId = 0;
        for (uint32_t i = 0; i < count; ++i) {
            Message m;
            t_.U32(m.id);
            t_.U32(m.personId);
            t_.U32(m.subjectId);
            t_.U32(m.kind);
            t_.U64(m.time);
            t_.Flag(m.outgoing);
            t_.Flag(m.unread);
            t_.Flag(m.viaCall);
            t_.Quoted(m.text, kMaxMessageTextBytes);
            // nextMessageId comes from the LIFE header, so Routines() must have run. With a next
            // id of 10, ids 3, 5, 9 pass, while 3, 3 and a 10 are refused. The subject may be 0,
            // the person may not.
            Require(t_.Ok() && m.id > previousId && m.id < w_.nextMessageId && m.personId != 0 && m.personId <= n_ &&
                        m.subjectId <= n_ && m.kind <= kMessageKindMax && m.time <= kClockCap && !m.text.empty() &&
                        IsSanitizedText(m.text, kMaxMessageTextBytes),
                    msg::kCorruptMessage);
            previousId = m.id;
            w_.mailbox.push_back(std::move(m));
        }
    }

    void Consequences() {
        uint32_t count = SectionCount("LATER", kMaxConsequences, msg::kCorruptConsequences);
        for (uint32_t i = 0; i < count; ++i) {
            Consequence c;
            t_.U32(c.person);
            t_.U32(c.kind);
            t_.U32(c.other);
            t_.U64(c.due);
            // The highest kind allowed depends on the file's version, so a kind beyond it is
            // refused even if a later version has it.
            Require(t_.Ok() && ConsequenceValid(c, n_, HighestConsequenceKind(version_)), msg::kCorruptConsequence);
            w_.consequences.push_back(c);
        }
    }

    void Community() {
        uint32_t count = 0;
        t_.Word("COMMUNITY");
        t_.U32(w_.nextIncidentId);
        t_.U32(count);
        Require(t_.Ok() && w_.nextIncidentId != 0 && w_.nextIncidentId <= kClockCap && count <= n_,
                msg::kCorruptCommunityHeader);
        uint32_t previousId = 0;
        for (uint32_t i = 0; i < count; ++i) {
            PersonRecord& p = BlockLine(previousId, msg::kCorruptCommunityMemory);
            t_.I32(p.communityOpinion);
            // This list is the order of the tokens in the file. Swapping two entries would still
            // parse and put values into the wrong fields.
            for (uint32_t* field :
                 {&p.space, &p.recentContacts, &p.lastContact, &p.lastFavourDay, &p.lastRescueDay, &p.incidentId,
                  &p.incidentVictim, &p.incidentSource, &p.incidentKind, &p.incidentScope, &p.incidentMinute,
                  &p.lastTold, &p.driveWarnings, &p.lastVehicleHit}) {
                t_.U32(*field);
            }
            // Incident id 0 is exempt from the comparison; any other must be below the next id
            // from the section's header.
            Require(t_.Ok() && ValidateCommunityBlock(p, n_) && (p.incidentId == 0 || p.incidentId < w_.nextIncidentId),
                    msg::kCorruptCommunityMemory);
        }
    }

    void Bonds() {
        t_.Word("BONDS");
        Require(t_.Ok(), msg::kCorruptBonds);
        // The file holds no count of moods or weekly counters: the sizes of the two arrays decide
        // how many tokens are taken, so changing a size changes the format.
        for (int32_t& mood : w_.districtMood) t_.I32(mood);
        Require(t_.Ok(), msg::kCorruptDistricts);
        t_.U64(w_.weekStats.week);
        for (uint32_t& counter : w_.weekStats.counters) t_.U32(counter);
        ActiveRequest& r = w_.activeRequest;
        t_.U32(r.requester);
        t_.U32(r.kind);
        t_.U32(r.partner);
        t_.U32(r.state);
        t_.U32(r.amount);
        t_.U64(r.due);
        // Judges the section as a whole after its last token, as the values are already in the
        // World.
        Require(t_.Ok() && ValidateBonds(w_, n_), msg::kCorruptBonds);
    }

    void Relationships() {
        uint32_t count = SectionCount("RELATIONSHIPS", n_, msg::kCorruptRelationshipHeader);
        uint32_t previousId = 0;
        uint32_t livingSpouses = 0;
        for (uint32_t i = 0; i < count; ++i) {
            PersonRecord& p = BlockLine(previousId, msg::kCorruptCommitment);
            t_.U32(p.commitment);
            t_.U32(p.ceremonyVenue);
            t_.U64(p.partnerSince);
            t_.U64(p.lastRelationshipTalk);
            t_.U64(p.engagedAt);
            t_.U64(p.marriedAt);
            // An empty block is refused as well: a person with nothing to tell must not have a
            // line.
            Require(t_.Ok() && ValidateRelationshipBlock(p) && !IsRelationshipBlockEmpty(p), msg::kCorruptCommitment);
            // Adds 0 or 1. The alive flag was read by Persons(), so two married persons of whom
            // one is dead count as 1 and pass.
            livingSpouses += p.commitment == kCommitmentMarried && p.alive != 0;
        }
        Require(livingSpouses <= 1, msg::kMultipleLivingSpouses);
    }

    void Stories() {
        uint32_t count = 0;
        uint32_t newsCount = 0;
        uint32_t sightingCount = 0;
        t_.Word("STORIES");
        t_.U32(count);
        t_.U32(w_.nextStoryId);
        t_.U32(newsCount);
        t_.U32(sightingCount);
        // The caps are checked before the two resize calls below, so a false count cannot ask for
        // a huge list.
        Require(t_.Ok() && count <= n_ && newsCount <= kMaxStoryNews && sightingCount <= kMaxSightings,
                msg::kCorruptStoryHeader);
        uint32_t previousId = 0;
        for (uint32_t i = 0; i < count; ++i) {
            PersonRecord& p = BlockLine(previousId, msg::kCorruptPersonalStory);
            // The three lists of fields here follow the file: five 32-bit values, six 64-bit ones,
            // then lastStoryKind. Their order is part of the format.
            for (uint32_t* field : {&p.grudge, &p.severity, &p.stance, &p.demands, &p.lifeState}) t_.U32(*field);
            for (uint64_t* field :
                 {&p.lastStoryEvent, &p.nextReaction, &p.lastPeace, &p.nextLifeEvent, &p.lifeUntil, &p.lastAsk}) {
                t_.U64(*field);
            }
            t_.U32(p.lastStoryKind);
            Require(t_.Ok() && ValidateStoryBlock(p) && !IsStoryBlockEmpty(p), msg::kCorruptPersonalStory);
        }
        w_.storyNews.resize(newsCount);
        for (StoryNews& s : w_.storyNews) {
            t_.U32(s.id);
            t_.U32(s.person);
            t_.U32(s.other);
            t_.U32(s.kind);
            t_.U64(s.minute);
            // Checks only that the tokens parsed, so that the line of a bad one is named. The
            // values wait for ValidateStories.
            Require(t_.Ok(), msg::kCorruptStoryNews);
        }
        w_.sightings.resize(sightingCount);
        for (Sighting& s : w_.sightings) {
            t_.U32(s.personA);
            t_.U32(s.personB);
            t_.U64(s.minute);
            t_.F32(s.x);
            t_.F32(s.y);
            t_.F32(s.z);
            Require(t_.Ok(), msg::kCorruptSighting);
        }
        // Runs last because it is given the whole World, with news and sightings in place. A
        // refusal here names the line of the section's last token, not that of the entry at fault.
        Require(ValidateStories(w_, n_), msg::kInvalidStoryData);
    }

    Tokens t_;
    World w_;
    uint32_t version_ = 0;
    // The person count of the header; ids run from 1 to n_, and person id is at index id - 1.
    uint32_t n_ = 0;
};
}  // namespace

// Returns a complete World or throws ArchiveReadError with the message and the line. The text is
// needed only during the call, as message texts are copied byte by byte.
World ReadArchive(std::string_view text) {
    // An editor may have put the UTF-8 byte order mark in front when the
    // file was opened and saved; it is no part of the archive.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Must come before the tokens are read: the mark is not white space and would stick to the
    // magic word. A text shorter than three bytes gives a shorter piece that does not match. Line
    // numbers stay right, as the mark holds no line break.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    return ArchiveReader(text).Read();
}
