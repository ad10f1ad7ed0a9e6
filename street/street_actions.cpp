/*
 * Carries out what CJ does to the person in focus: greet, provoke or defuse. HandleStreetAction
 * checks the ped, refreshes the encounter and offers the action to activities, requests, rescues,
 * offers and grudges in a fixed order; the first that takes it ends it, and otherwise
 * ReplyToAction builds the reply, plays the voices and applies the effects. Persons are found by
 * identity, a 1-based index into world.persons. One cooldown tick is shared by all persons, and
 * greeted peds are kept standing through streetHoldList until ReleaseEndedStreetHolds lets them
 * go.
 */
#include "street/street_actions.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "runtime/fresh_variant.h"
#include "runtime/game_state.h"
#include "runtime/hash.h"
#include "runtime/host/os.h"
#include "runtime/language_catalog.h"
#include "runtime/log.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_tasks.h"
#include "runtime/ped_types.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "runtime/voice_player.h"
#include "runtime/world_queries.h"
#include "world/encounters.h"
#include "world/households.h"
#include "world/ped_holds.h"
#include "world/person_queries.h"
#include "world/person_voice.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "world/story_news.h"
#include "world/week_stats.h"
#include "phone/activities.h"
#include "phone/held_ped_tasks.h"
#include "phone/phone_state.h"
#include "phone/requests.h"
#include "phone/romance.h"
#include "society/consequences.h"
#include "society/routines.h"
#include "street/ambushes.h"
#include "street/battery_event.h"
#include "street/cj_voice.h"
#include "street/community_life.h"
#include "street/fare_directions.h"
#include "street/focus.h"
#include "street/honor.h"
#include "street/reaction_trend.h"
#include "street/street_lines.h"
#include "street/street_replies.h"
#include "street/street_requests.h"

// Identity to the tick until which it counts as an offender. An expired entry stays in the map, so
// ask IsActiveOffender instead of looking for the key.
std::unordered_map<uint32_t, uint32_t> activeOffenders;
// Holds at most one entry per identity, since HoldPedForStreetTalk extends an existing entry
// instead of adding another.
std::vector<StreetHoldEntry> streetHoldList;

namespace {
constexpr uint32_t kLetDownAnger = 30;
constexpr uint32_t kLetDownGrievance = 15;
constexpr uint32_t kPartnerHelloRomance = 2;
constexpr int32_t kFlirtAffinity = 25;
constexpr int32_t kPedLookMs = 1800;
constexpr int32_t kArrestWantedLevel = 2;
constexpr int32_t kGestureCold = 144;
constexpr int32_t kGestureLeaving = 135;
constexpr int32_t kGestureFriendly = 12;
constexpr uint32_t kPersonalStoryInsult = 12;
constexpr uint32_t kWitnessProvocation = 1;
constexpr uint32_t kWeekCounterMet = 0;
constexpr uint32_t kConfrontationDemandsCap = 3;
constexpr uint32_t kStoryConfrontation = 5;  // 6 when the person walked away

// The insult CJ says instead, one time in four, in the languages that have one.
constexpr const char16_t* kLanguageInsults[] = {u"cjNeettinG\u00fcl\u00fcm.wav", u"cjOyBlyat.wav",
                                                u"cj\u0130spanyolcaK\u00fcf\u00fcr.wav"};

FreshVariantState interiorGreetingChooser;
// Raised for each CJ clip chosen for a reply and mixed into the seed, so the same person and tick
// need not give the same seed.
uint32_t voiceCounter = 0;

void Say(const PersonRecord& person, const std::string& line, uint32_t category) {
    if (!line.empty()) SpeakLine(person, line, category);
}

// The cooldown is not kept per person: after one talk, StreetActionReady blocks actions on
// everybody until this tick.
void StartCooldown(uint32_t now, uint32_t ms) { interactionCooldownTick = now + ms; }

bool HasLiveTrackedTaskOf(const host::HostPool& pool, const PedRef& ref) {
    return HasLiveTrackedTask(pool, ref.poolIndex, ref.generation, ref.modelId);
}

// The ped's slot-3 task is the street hold the identity gave it.
bool RunsOwnStreetHold(const host::HostPool& pool, uint32_t identity, host::HostAddress ped) {
    host::HostAddress manager = host::HostPedTaskManager(ped);
    if (manager == 0) return false;
    host::HostAddress current = host::HostPrimaryTask(manager, kPlugInPrimarySlot);
    for (const StreetHoldEntry& entry : streetHoldList) {
        // Comparing the task address shows that the hold is still what the ped is doing, not
        // merely that an entry was left in the list.
        if (entry.identity == identity && IsPedRefValid(pool, entry.ped) && entry.task != 0 && entry.task == current) {
            return true;
        }
    }
    return false;
}

// A shop civilian inside an interior with the player, made by the game.
bool IsInteriorCivilian(host::HostAddress ped, host::HostAddress player) {
    uint8_t area = host::HostPedArea(player);
    int32_t type = host::HostPedType(ped);
    // Area 0 is ruled out first, so the match of areas cannot hold for a ped and player who are
    // both outdoors.
    return area != 0 && host::HostPedArea(ped) == area && host::HostPedCreator(ped) == host::kPedCreatorAmbient &&
           (type == 4 || type == 5);
}

bool IsBusyForGreet(const host::HostPool& pool, uint32_t identity, host::HostAddress ped, host::HostAddress player) {
    if (IsPedUnavailable(ped)) return true;
    // A primary task alone does not make a ped busy. Our own street hold is exempt, or a person CJ
    // has just greeted would turn him away at the next greeting.
    int32_t type = host::HostPedType(ped);
    // Gang members and dealers are never busy.
    return PedHasPrimaryTask(ped) && !RunsOwnStreetHold(pool, identity, ped) && !IsPedIdle(ped) &&
           (type < kFirstGangType || type > kLastGangType) && !IsInteriorCivilian(ped, player);
}

bool PlayerArmed(host::HostAddress player) {
    int32_t weapon = PedCurrentWeaponType(player);
    return weapon >= kFirstWeapon && weapon <= kLastArmingWeapon;
}

void CancelAppointmentsAfterProvocation(PersonRecord& person) {
    // The partner of the running activity is left alone here; OnActivityChoice gets the
    // provocation right afterwards.
    if (person.id == ActivityPartnerIdentity()) return;
    bool changed = false;
    for (Appointment& appointment : world.appointments) {
        if (appointment.personId == person.id &&
            (appointment.state == APPT_SCHEDULED || appointment.state == APPT_DUE)) {
            appointment.state = APPT_CANCELLED;
            changed = true;
        }
    }
    // However many appointments were cancelled, the person is marked and the message shown once;
    // with none cancelled nothing changes.
    if (!changed) return;
    worldDirty = 1;
    MarkLetDown(person);
    ShowStatusMessage(TextWithArgument("MEET_CANCEL_PROVOKE", PersonDisplayName(person)));
}

// The news the person heard; true when it was told (the action ends there).
bool TellNews(PersonRecord& person, uint32_t now) {
    uint32_t source = person.newsSource;
    // A source of 0 or beyond the list leaves no teller, and the text then says "someone", as it
    // does for a teller whose name CJ does not know.
    bool sourceExists = source >= 1 && source <= world.persons.size();
    const PersonRecord* teller = sourceExists ? &world.persons[source - 1] : nullptr;
    std::string name =
        teller != nullptr && (teller->knowledge & kKnowsName) ? PersonDisplayName(*teller) : "NET_SOMEONE";
    // Good news is tested first, so it is told as thanks even when its teller has died.
    const char* key = person.newsKind == kGoodNews          ? "NET_THANKS"
                      : teller != nullptr && !teller->alive ? "NET_LOSS"
                                                            : "NET_WARNING";
    Say(person, TextWithArgument(key, name), VOICE_DERIVE);
    // Clearing the kind makes the news a one-time line and lets the next greeting go past this
    // opener.
    person.newsKind = 0;
    worldDirty = 1;
    StartCooldown(now, kNewsCooldownMs);
    SaveArchiveSoon();
    return true;
}

// The line a known person remembers CJ by, once in its life; true when said.
bool TellMemory(PersonRecord& person, uint32_t now) {
    // Only the strongest memory is looked at, in the order robbed, helped, argued, outing. Someone
    // robbed who has already said so does not fall back to being helped, while someone who spoke
    // of help and is robbed later still has the robbery line to say.
    uint32_t bit = person.robbed                ? kMemoryRobbedSaid
                   : person.helped              ? kMemoryHelpedSaid
                   : person.flags & kFlagArgued ? kMemoryLetDownSaid
                   : person.outings             ? kMemoryOutingSaid
                                                : 0;
    if (bit == 0 || (person.flags & bit)) return false;
    person.flags |= bit;
    Say(person, MemoryKindKey(person), VOICE_DERIVE);
    StartCooldown(now, kMemoryLineCooldownMs);
    worldDirty = 1;
    SaveArchiveSoon();
    return true;
}

uint32_t CjVoiceKind(StreetAction action, const StreetReply& reply, const PersonRecord& person,
                     const StreetEncounter& encounter, host::HostAddress ped, bool closeFriend) {
    int32_t type = host::HostPedType(ped);
    // Defuse and provoke are settled before the reply's ending is looked at, so CJ says no goodbye
    // after them.
    if (action == DEFUSE) return PedHasWeapon(ped) ? CJ_FEAR : CJ_DEFERENCE;
    if (action == PROVOKE) {
        if (reply.arrest) return CJ_DISMAY;
        if (reply.reaction == REACTION_FIGHT) return CJ_FIGHT;
        return type == kPoliceType ? CJ_INSULT_POLICE : CJ_INSULT;
    }
    if (reply.endsTalk) return person.female ? CJ_GOODBYE_WOMAN : CJ_GOODBYE;
    if (reply.reaction != REACTION_FRIENDLY) return CJ_AGREEMENT;
    // The openers look for talkCount 0 before the reply is built; here, after it, 1 marks the
    // first exchange, so CJ's greetings are not repeated later in the talk.
    if (encounter.talkCount == 1) {
        if (type == kStreetWorkerType && person.affinity >= kFlirtAffinity) return CJ_FLIRT;
        if (closeFriend) return CJ_GREET_FRIEND;
        return person.female ? CJ_GREET_WOMAN : CJ_GREET_MAN;
    }
    switch (reply.lineKind) {
        case 3:
            return CJ_LAUGHTER;
        case 4:
            return CJ_SURPRISE;
        case 5:
            return CJ_RESIGNATION;
        case 6:
            return CJ_EXPLAINING;
        case 7:
            return CJ_PUZZLED;
        case 8:
            return person.female ? CJ_OFFERING_HELP : CJ_BROTHERLY;
        case 9:
            return CJ_SAN_FIERRO;
        default:
            return CJ_AGREEMENT;
    }
}

uint32_t ReplyVoiceCategory(StreetAction action, const StreetReply& reply, const PersonRecord& person,
                            const StreetEncounter& encounter, bool closeFriend, bool acquainted) {
    // The first match wins. A greeting that ends the talk sounds busy or rejecting even if it made
    // a contact, and a new contact outranks the hello voices. Later friendly replies get no
    // special category.
    if (action == PROVOKE) return reply.reaction == REACTION_FIGHT ? VOICE_FIGHT : VOICE_ANGRY;
    if (action == DEFUSE) return reply.calmed ? VOICE_CALM : VOICE_REJECT;
    if (reply.endsTalk) return reply.reaction == REACTION_COLD ? VOICE_REJECT : VOICE_BUSY;
    if (reply.becameContact) return VOICE_CONTACT;
    if (reply.reaction == REACTION_FRIENDLY && encounter.talkCount == 1) {
        if (person.romanceLevel >= kPartnerHelloRomance) return VOICE_PARTNERHELLO;
        return closeFriend || acquainted ? VOICE_FRIENDHELLO : VOICE_HELLO;
    }
    return VOICE_NONE;
}

// A calmed ped gives up the attack the plug-in gave it; a calmed hothead ends
// its ambush and is no offender any more.
void AfterCalming(const host::HostPool& pool, uint32_t identity, const PedRef& ref) {
    for (auto it = trackedPedTasks.begin(); it != trackedPedTasks.end(); ++it) {
        if (it->poolIndex != ref.poolIndex || it->generation != ref.generation || it->modelId != ref.modelId ||
            !it->attack) {
            continue;
        }
        // The address is copied first because erasing the entry makes the iterator invalid; for
        // the same reason the loop must stop after the erase.
        host::HostAddress task = it->task;
        trackedPedTasks.erase(it);
        StopPedTaskIfCurrent(pool, ref.poolIndex, ref.generation, ref.modelId, task);
        break;
    }
    // Only a hothead ambusher loses the offender mark here. Calming another person leaves any mark
    // to run out by its tick.
    if (IsHotheadAmbusher(ref)) {
        ResetAmbushState();
        activeOffenders.erase(identity);
    }
    AppendLogLine("SOCIAL defused identity=" + std::to_string(identity));
}

// Step 1 of an action: a focused, bound, live ped, no cooldown, nobody
// speaking. The ped's address, or 0.
host::HostAddress FocusedPedReady(const host::HostPool& pool, uint32_t now) {
    uint32_t identity = focusTarget.identity;
    if (identity == 0 || identity > world.persons.size()) return 0;
    // A valid ref is not enough: the ped must still be bound to the focused identity, or the
    // action would change another person's record.
    if (!IsPedRefValid(pool, focusTarget.ped) || PersonIdForPed(focusTarget.ped) != identity) return 0;
    if (!StreetActionReady(now)) return 0;
    return PedRefAddress(pool, focusTarget.ped);
}

// Greet's openers before a reply; true when one of them ended the action.
bool RunGreetOpeners(const host::HostPool& pool, host::HostAddress player, host::HostAddress ped, PersonRecord& person,
                     StreetEncounter& encounter, uint32_t now) {
    // Offered even when the talk is closed, but not over a running life offer.
    if (!LifeOfferActive() && OfferRomanceHome(pool, player, ped, person)) return true;
    // Waiting news takes the first greeting; in a talk already begun it stays untold until a new
    // encounter.
    if (person.newsKind != 0 && encounter.talkCount == 0) return TellNews(person, now);
    if (person.newsKind == 0 && encounter.talkCount == 0 && (person.knowledge & kKnowsName) &&
        TellMemory(person, now)) {
        return true;
    }
    // An open talk goes on to the normal reply. A closed one swallows the greeting in silence,
    // except for one line that the person must go, spoken only if mustGo is set and the busy line
    // was not said.
    if (!encounter.talkClosed) return false;
    if (!encounter.mustGo || encounter.busySaid || encounter.mustGoCount != 0) return true;
    encounter.mustGoCount += 1;
    Say(person, kMustGoLines[HashMix32(person.id + now) & 3], VOICE_GOODBYE);
    PlayCjVoice(NextPlayerVoiceFile(CJ_GOODBYE, now));
    encounter.lastTick = now;
    StartCooldown(now, kMustGoCooldownMs);
    return true;
}

void SayBusy(PersonRecord& person, StreetEncounter& encounter, uint32_t now) {
    // Marking the busy line as said keeps the must-go line from following it. With talkClosed set,
    // later greetings get no reply until a provocation reopens the talk or the encounter restarts.
    encounter.busySaid = 1;
    encounter.mustGo = 1;
    encounter.talkClosed = 1;
    encounter.lastTick = now;
    Say(person, kBusyLines[HashMix32(person.id + now) & 3], VOICE_BUSY);
    StartCooldown(now, kBusyCooldownMs);
}

// Ends an event only if this person is the one in it, so provoking a passer-by does not cancel
// somebody else's offer.
void EndHelpEventsOf(uint32_t identity) {
    if (IsLifeOfferPerson(identity)) CancelLifeOffer();
    if (IsBatteryEventPerson(identity)) CancelBatteryEvent(false);
    if (IsSideRequestAsker(identity)) CancelSideRequest();
}

// What the reply does to the ped and the game after it was said.
void ActOnReply(const host::HostPool& pool, host::HostAddress player, host::HostAddress ped, PersonRecord& person,
                StreetAction action, const StreetReply& reply, const std::string& nameBefore) {
    worldDirty = 1;
    phoneRedraw = 1;
    // Uses the name taken before the reply was built, as the reply may have changed what CJ knows
    // of the person.
    if (reply.contactRemoved) ShowStatusMessage(TextWithArgument("PHONE_CONTACT_REMOVED", nameBefore));
    if (reply.arrest) {
        // The arrest raises the wanted level to 2; a higher level stays.
        if (host::HostPlayerWantedLevel() < kArrestWantedLevel) host::HostSetPlayerWantedLevel(kArrestWantedLevel);
        ShowStatusMessage("POLICE_ARREST");
    }
    host::HostPedLookAt(ped, player, kPedLookMs);
    // A ped about to attack gets no gesture, and neither does one that already has a primary task.
    if (reply.reaction != REACTION_FIGHT && !PedHasPrimaryTask(ped)) {
        int32_t gesture = reply.reaction == REACTION_COLD      ? kGestureCold
                          : reply.reaction == REACTION_LEAVING ? kGestureLeaving
                                                               : kGestureFriendly;
        GivePedSecondaryTask(pool, focusTarget.ped.poolIndex, focusTarget.ped.generation, focusTarget.ped.modelId,
                             gesture);
    }
    // One message at most: becoming a friend hides the contact message, yet the weekly count below
    // still notes the new contact.
    if (reply.becameFriend) {
        ShowStatusMessage("Artik seni arkadasi olarak goruyor. F6 ile gunlugune bak.");
    } else if (reply.becameContact) {
        ShowStatusMessage("Gunlugune bir tanidik eklendi. F6 ile oku.");
    }
    if (reply.becameContact) CountWeeklyLifeEvent(world, kWeekCounterMet);
    if (reply.reaction == REACTION_FIGHT) {
        if (IsBatteryEventPerson(person.id)) CancelBatteryEvent(false);
        MakePedAttack(ped, player, false);
    }
    SaveArchiveSoon();
    AppendLogLine("WALK SOCIAL identity=" + std::to_string(person.id) + " journal=" + (person.journal ? "1" : "0") +
                  " action=" + std::to_string(action) + " reaction=" + std::to_string(reply.reaction) +
                  " anger=" + std::to_string(person.anger));
    if (action == PROVOKE) {
        // The story event needs a spoken reply, while the activity is told of every provocation
        // that gets here.
        if (freeRoamSettings.personalStories && !reply.text.empty()) {
            ApplyPersonalStoryEvent(world, person.id, kPersonalStoryInsult, PlayerArmed(player));
        }
        OnActivityWitness(person.id, kWitnessProvocation);
    }
}

void ReplyToAction(const host::HostPool& pool, host::HostAddress player, host::HostAddress ped, PersonRecord& person,
                   StreetEncounter& encounter, StreetAction action, uint32_t now) {
    const uint32_t identity = person.id;
    // Affinity, friendship and name are read before BuildStreetReply, which can change the person.
    // The later comparisons and the hello voice depend on how things stood before the reply.
    const int32_t priorAffinity = person.affinity;
    const bool closeFriend = IsCloseFriend(person);
    const bool acquainted = IsAcquainted(person);
    const std::string nameBefore = PersonDisplayName(person);
    // Local opinion and general honor add up but stay within 100 either way: 80 and 40 give 100,
    // not 120.
    const int32_t standing = std::clamp(person.communityOpinion + world.honor, -100, 100);
    StreetReply reply = BuildStreetReply(person, encounter, action, IsUnarmedCivilian(ped), host::HostPedType(ped),
                                         standing, HasLiveTrackedTaskOf(pool, focusTarget.ped));

    // Runs after the reply is built, because the reply is told whether the ped still has a live
    // tracked task, and this step may remove it.
    if (action == DEFUSE && reply.calmed) AfterCalming(pool, identity, focusTarget.ped);

    WidePath cjFile = NextPlayerVoiceFile(CjVoiceKind(action, reply, person, encounter, ped, closeFriend),
                                          identity + ++voiceCounter + now);
    // Two hash bits equal to 0 give one chance in four. A language index that is negative or past
    // the table keeps the clip already chosen, as does an arrest.
    if (action == PROVOKE && !reply.arrest && (HashMix32(now + 3 * identity) & 3) == 0 && languageIndex >= 0 &&
        languageIndex < static_cast<int32_t>(std::size(kLanguageInsults))) {
        cjFile = kLanguageInsults[languageIndex];
    }
    PlayCjVoice(cjFile);

    int32_t step = 0;
    // Only a friendly first greeting counts as a good reaction, and only a provocation that really
    // lowered affinity as a bad one, so repeating either without effect adds nothing to the trend.
    if (action == GREET && encounter.talkCount == 1 && reply.reaction == REACTION_FRIENDLY) {
        step = NoteReactionForTrend(identity, true, now);
    } else if (action == PROVOKE && person.affinity < priorAffinity) {
        step = NoteReactionForTrend(identity, false, now);
    }
    // A step from the trend replaces the single point for a new contact or friend; one reply never
    // gives both.
    if (step != 0) {
        AdjustHonor(step);
    } else if (action == GREET && (reply.becameContact || reply.becameFriend)) {
        AdjustHonor(+1);
    }

    if (person.knowledge & kKnowsName) EnsureHousehold(identity);
    encounter.lastTick = now;
    StartCooldown(now, kStreetReplyCooldownMs);

    // Inside a building only the words of a first friendly hello are replaced; its effects and
    // voice category stay those of the reply built above.
    if (host::HostPedArea(player) != 0 && action == GREET && encounter.talkCount == 1 &&
        reply.reaction == REACTION_FRIENDLY && !reply.endsTalk) {
        reply.text =
            kInsideHelloKeys[PickFreshVariant(interiorGreetingChooser, kInsideHelloKeys.size(), identity + now)];
    }
    // Spoken before the hold below, which counts its time from the subtitle's end tick.
    Say(person, reply.text, ReplyVoiceCategory(action, reply, person, encounter, closeFriend, acquainted));

    // The activity partner and anybody with an active appointment are not held, so the street hold
    // does not replace the tasks those need.
    if (action == GREET && !reply.endsTalk && identity != ActivityPartnerIdentity() &&
        !HasActiveAppointment(world, identity)) {
        HoldPedForStreetTalk(pool, identity, focusTarget.ped, subtitle.endTick + kStreetHoldAfterLineMs);
    }
    if (reply.endsTalk) DropIdentityPedTasks(identity);
    ActOnReply(pool, player, ped, person, action, reply, nameBefore);
}
}  // namespace

bool StreetActionReady(uint32_t now) {
    // A queued clip also blocks the next action, even when no voice is playing at this moment.
    return IsTickReached(now, interactionCooldownTick) && VoicesIdle() && voicePlayer.queued.path.empty();
}

void HandleStreetAction(const host::HostPool& pool, host::HostAddress player, StreetAction action) {
    const uint32_t now = host::OsTickCount();
    host::HostAddress ped = FocusedPedReady(pool, now);
    if (ped == 0) return;
    // While the game runs its own conversation with CJ or this ped, the focus is dropped so that
    // both do not speak to the same ped.
    if (host::HostNativeConversationActive() && (InHostConversation(player) || InHostConversation(ped))) {
        focusTarget.identity = 0;
        return;
    }
    const uint32_t identity = focusTarget.identity;
    PersonRecord& person = world.persons[identity - 1];
    StreetEncounter& encounter = StreetEncounterFor(identity);
    // Written as "not above zero", so a health value that is not a number is refused as well.
    if (!IsEligibleAmbientPed(ped, player) || !(host::HostPedHealth(ped) > 0.0f) ||
        EntityDistanceSq(ped, player) > kStreetActionRangeSq || !IsPedVisibleOnScreen(ped)) {
        return;
    }

    // A stale encounter resumes if CJ comes back before the restart time. The unsigned difference
    // stays right when the tick counter wraps.
    if (encounter.identity == 0 || (encounter.stale && now - encounter.lastTick >= kEncounterRestartMs)) {
        if (encounter.stale) {
            person.grievance =
                person.grievance > kGrievanceFadeOnRestart ? person.grievance - kGrievanceFadeOnRestart : 0;
            worldDirty = 1;
        }
        RestartStreetEncounter(encounter, identity);
    }
    // Set after a possible restart and on every action, as the same person may now be another ped.
    encounter.ped = focusTarget.ped;
    ReleaseRoutineWalker(identity);

    // Comes before the activity and rescue handlers, which can end the action, so the appointments
    // are cancelled in any case.
    if (action == PROVOKE) CancelAppointmentsAfterProvocation(person);
    if (OnActivityChoice(identity, action)) return;
    // Completing a talk request does not use up the greeting; the person still answers below.
    if (action == GREET && CompleteRequest(world, REQUEST_TALK, identity)) {
        ShowStatusMessage(TextWithArgument("REQ_DONE", PersonDisplayName(person)));
        worldDirty = 1;
    }
    if (HandleRescueAction(pool, player, identity, action)) return;
    // A provoked or calmed person must not stay in a task that held them for a friendly talk. A
    // greeting keeps it.
    if (action != GREET) DropIdentityPedTasks(identity);
    // For a night call, defusing means declining the offer, so it is handled before NeedsDefuse
    // could ignore the action.
    if (action == DEFUSE && IsActiveNightCall(identity)) {
        Say(person, "NIGHT_DECLINED", VOICE_DERIVE);
        CancelLifeOffer();
        StartCooldown(now, kStreetReplyCooldownMs);
        return;
    }
    // The side request is tried only if no life offer was accepted, so one greeting answers one of
    // them.
    if (action == GREET && (AcceptLifeOffer(player) || CompleteSideRequest(player))) return;

    // A provocation reopens a talk closed by a busy or parting line, so insults always get past
    // that state.
    if (action == PROVOKE) encounter.talkClosed = 0;
    if (action == GREET && IsBatteryEventPerson(identity)) {
        Say(person, kBatteryRequestLine, VOICE_HELP);
        StartCooldown(now, kStreetReplyCooldownMs);
        return;
    }
    // With nothing to calm, the action ends without a line or cooldown, and CJ can act again at
    // once.
    if (action == DEFUSE && !NeedsDefuse(person, encounter, HasLiveTrackedTaskOf(pool, focusTarget.ped))) return;
    if (action == GREET) {
        if (!CanContinueTalk(encounter)) return;
        if (RunGreetOpeners(pool, player, ped, person, encounter, now)) return;
        if (IsBusyForGreet(pool, identity, ped, player)) {
            SayBusy(person, encounter, now);
            return;
        }
    }
    if (action == PROVOKE) EndHelpEventsOf(identity);
    // Comes after the openers and the busy check, so news or a busy line is heard before the
    // grudge. When it returns true no normal reply is built.
    if (freeRoamSettings.personalStories && HandleGrudgeReaction(person, action)) {
        encounter.lastTick = now;
        StartCooldown(now, kGrudgeCooldownMs);
        worldDirty = 1;
        SaveArchiveSoon();
        return;
    }
    ReplyToAction(pool, player, ped, person, encounter, action, now);
}

bool NeedsDefuse(const PersonRecord& person, const StreetEncounter& encounter, bool hasTrackedTask) {
    // Any of these rules calming out, however angry the person is. Otherwise one cause is enough:
    // anger, a tracked task or a strong grudge.
    if (person.blocked || person.feud || encounter.defused || encounter.provokedAfterDefuse ||
        person.grievance >= kDefuseMaxGrievance) {
        return false;
    }
    return person.anger > 0 || hasTrackedTask || person.grudge >= kGrudgeReactionMin;
}

void MarkLetDown(PersonRecord& person) {
    // These are floors, not additions: anger 10 becomes 30, anger 50 stays 50, and repeated
    // let-downs do not pile up.
    person.anger = std::max(person.anger, kLetDownAnger);
    person.grievance = std::max(person.grievance, kLetDownGrievance);
    person.flags |= kFlagArgued;
}

bool HandleGrudgeReaction(PersonRecord& person, StreetAction action) {
    // Provoking somebody with a grudge goes on to the normal reply, so it can still lead to a
    // fight or an arrest.
    if (person.grudge < kGrudgeReactionMin || action == PROVOKE) return false;
    if (action == DEFUSE) {
        host::HostAddress player = host::HostGetPlayerPed();
        // Peace can be offered only on foot and without a weapon in hand. Otherwise the person
        // says so, and the action still counts as handled.
        if (player != 0 && !host::HostPedInVehicle(player) && PedCurrentWeaponType(player) <= kLastUnarmedWeapon) {
            int32_t noCash = 0;
            Say(person, OfferPeace(world, person.id, noCash, false, true), VOICE_DERIVE);
        } else {
            Say(person, "ST_PEACE_NEAR", VOICE_DERIVE);
        }
        return true;
    }
    const char* key = person.stance == 1   ? "ST_STREET_AVOID"
                      : person.stance == 3 ? "ST_STREET_DEMAND"
                                           : "ST_STREET_REMEMBER";
    Say(person, key, VOICE_DERIVE);
    return true;
}

void HoldPedForStreetTalk(const host::HostPool& pool, uint32_t identity, const PedRef& ref, uint32_t holdUntilTick) {
    if (!IsPedRefValid(pool, ref)) return;
    for (StreetHoldEntry& entry : streetHoldList) {
        // Another greeting only moves the end tick; the task already given and its ped hold are
        // left as they are.
        if (entry.identity == identity) {
            entry.holdUntilTick = holdUntilTick;
            return;
        }
    }
    host::HostAddress ped = PedRefAddress(pool, ref);
    host::HostAddress manager = host::HostPedTaskManager(ped);
    // Nothing has been changed yet, so a ped that is unavailable, reserved by the game or doing
    // something that may not be replaced is simply not held.
    if (manager == 0 || IsPedUnavailable(ped) || IsHostReservedPed(ped) ||
        !IsReplaceableTaskType(PrimaryTaskType(manager, kPlugInPrimarySlot))) {
        return;
    }
    host::HostAddress task = host::HostNewAttendTask(kStreetHoldTaskMs);
    if (task == 0) return;
    // Task, ped hold and list entry belong together: the entry is what lets
    // ReleaseEndedStreetHolds find the task and release the person later.
    host::HostSetPedTask(manager, task, kPlugInPrimarySlot);
    AddPedHold(ref, identity);
    streetHoldList.push_back(StreetHoldEntry{identity, ref, task, holdUntilTick});
}

void ReleaseEndedStreetHolds(const host::HostPool& pool, host::HostAddress player) {
    const uint32_t now = host::OsTickCount();
    for (size_t i = 0; i < streetHoldList.size();) {
        // A copy, because the entry is still needed after it has been erased from the list.
        StreetHoldEntry entry = streetHoldList[i];
        host::HostAddress ped = PedRefAddress(pool, entry.ped);
        // An end tick of 0 ends the hold at the next pass. So do a ped that is gone, a missing
        // player, or CJ walking out of range.
        bool keep = ped != 0 && entry.holdUntilTick != 0 && !IsTickReached(now, entry.holdUntilTick) &&
                    !IsHostReservedPed(ped) && player != 0 && EntityDistanceSq(ped, player) <= kStreetHoldRangeSq;
        if (keep) {
            ++i;
            continue;
        }
        if (ped != 0 && entry.task != 0) {
            StopPedTaskIfCurrent(pool, entry.ped.poolIndex, entry.ped.generation, entry.ped.modelId, entry.task);
        }
        // Erased before the release, since IsInSceneEvent counts everybody on this list as taken.
        // The index stays put because the next entry moves into this place.
        streetHoldList.erase(streetHoldList.begin() + static_cast<std::ptrdiff_t>(i));
        ReleaseIdentityIfIdle(entry.identity);
    }
}

void RecordStoryConfrontation(World& w, uint32_t identity, uint8_t avoided) {
    if (identity == 0 || identity > w.persons.size()) return;
    PersonRecord& person = w.persons[identity - 1];
    person.demands = std::min(person.demands + 1, kConfrontationDemandsCap);
    // The next reaction comes at least one day later and less than two. The new demand count is
    // part of the seed, so repeated confrontations need not give the same delay.
    person.nextReaction =
        AddMinutesClamped(w.clock, kMinutesPerDay + HashMix32(identity + person.demands) % kMinutesPerDay);
    AddStoryNews(w, identity, kStoryConfrontation + (avoided ? 1 : 0), 0);
}

void MarkActiveOffender(uint32_t identityId, uint32_t untilTick) { activeOffenders[identityId] = untilTick; }

bool IsActiveOffender(uint32_t identityId, uint32_t now) {
    auto it = activeOffenders.find(identityId);
    // The signed difference works across a tick wrap: until 5 and now 0xFFFFFFFB gives 10, still
    // active. At the end tick itself it is 0 and the mark is over.
    return it != activeOffenders.end() && static_cast<int32_t>(it->second - now) > 0;
}

void ResetStreetActionsForSession() {
    // Offender marks and street holds survive this reset; only the process reset below drops them.
    streetEncounters.clear();
    ResetReactionTrend();
    ResetFocusForSession();
}

void ResetStreetActionsForNewProcess() {
    activeOffenders.clear();
    // Drops the holds without stopping their tasks or releasing the persons, unlike
    // ResetSceneEvents, so it is no way to end holds during play.
    streetHoldList.clear();
    streetEncounters.clear();
    interiorGreetingChooser = FreshVariantState{};
    voiceCounter = 0;
    ResetStreetRepliesForNewProcess();
    ResetReactionTrend();
    ResetFocusForNewProcess();
}
