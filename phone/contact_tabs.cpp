#include "phone/contact_tabs.h"

#include <string>
#include <vector>

#include "runtime/language_catalog.h"
#include "world/connections.h"
#include "world/encounters.h"
#include "world/households.h"
#include "world/social_predicates.h"
#include "phone/phone_display.h"
#include "phone/phone_rows.h"
#include "phone/romance.h"

using namespace phone_colours;

namespace {

constexpr const char* kTabKeys[TAB_COUNT] = {"PHONE_INFO",     "PHONE_FAMILY",  "PHONE_MEMORIES", "PHONE_NETWORK",
                                             "ROMANCE_FAMILY", "PHONE_ACTIONS", "PHONE_MESSAGES", "PHONE_ROUTINE"};
constexpr uint32_t kNetworkRowsShown = 3;
// lastInteraction values the memories tab tells apart.
constexpr uint32_t kRobberyInteraction = 7;
constexpr uint32_t kOutingInteraction = 10;
// pregnancy: 1 a child on the way, 2 the child CJ has with the person.
constexpr uint32_t kExpecting = 1;
constexpr uint32_t kChildBorn = 2;

void AddLine(DrawList& list, float y, float size, std::string_view text) {
    AddPhoneText(list, 41, y, 248, size, text, ALIGN_LEFT, kInk);
}

void AddCentred(DrawList& list, float y, float size, std::string_view text) {
    AddPhoneText(list, 41, y, 248, size, text, ALIGN_CENTRE, kInk);
}

bool IsMarried(const PersonRecord& person) { return person.commitment == COMMIT_MARRIED; }

void AddInfoTab(DrawList& list, const PersonRecord& person) {
    std::string job = (person.knowledge & kKnowsJob) ? BuildFamilyView(person)[0].job : "PHONE_UNKNOWN_JOB";
    AddLine(list, 238, 14, job);
    AddLine(list, 262, 14, person.female ? "PHONE_FEMALE" : "PHONE_MALE");
    AddLine(list, 286, 14, RelationshipStatusLabel(person));
}

void AddFamilyTab(DrawList& list, const PersonRecord& person) {
    struct FamilyRow {
        const char* label;
        uint32_t knowledgeBit;
        size_t member;  // slot of the family view
    };
    static constexpr FamilyRow kRows[4] = {{"PHONE_MOTHER", kKnowsMother, 1},
                                           {"PHONE_FATHER", kKnowsFather, 2},
                                           {"PHONE_SIBLING", kKnowsSibling, 4},
                                           {"PHONE_CHILD", kKnowsChild, 5}};
    const FamilyView family = BuildFamilyView(person);
    const std::string unknown = TextForKey("PHONE_UNKNOWN");
    const bool hasChild = !family[0].children.empty();
    for (size_t i = 0; i < 4; ++i) {
        const FamilyRow& row = kRows[i];
        const bool known = (person.knowledge & row.knowledgeBit) != 0;
        std::string value = known ? family[row.member].name : unknown;
        if (row.knowledgeBit == kKnowsChild && !hasChild) {
            // Without a generated child the row tells of CJ's own child, or
            // that there is none once CJ knows.
            if (person.pregnancy == kChildBorn) {
                value = FallbackName(person);
            } else if (known) {
                value = TextForKey("PHONE_NO_CHILD");
            }
        }
        AddPhoneText(list, 41, 235.0f + 20.0f * static_cast<float>(i), 248, 12, TextForKey(row.label) + ": " + value,
                     ALIGN_LEFT, kInk);
    }
    if (IsMarried(person)) AddLine(list, 309, 11, "REL_SPOUSE_CJ");
}

void AddMemoriesTab(DrawList& list, const PersonRecord& person) {
    AddLine(list, 242, 14, TextWithArgument("PHONE_ENCOUNTERS", std::to_string(person.encounters)));
    const char* memory = person.lastInteraction == kRobberyInteraction  ? "PHONE_BAD_MEMORY"
                         : person.helped != 0                           ? "PHONE_BATTERY_MEMORY"
                         : person.lastInteraction == kOutingInteraction ? "PHONE_MEETING_MEMORY"
                                                                        : "PHONE_TALK_MEMORY";
    AddLine(list, 270, 13, memory);
}

// The knowledge bit that tells CJ knows the relative at the other end of a
// connection of this kind.
uint32_t RelativeKnowledgeBit(uint32_t kind) {
    switch (kind) {
        case CONN_MOTHER:
            return kKnowsMother;
        case CONN_FATHER:
            return kKnowsFather;
        case CONN_CHILD:
            return kKnowsChild;
        case CONN_SPOUSE:
            return kKnowsSpouse;
        default:
            return kKnowsSibling;
    }
}

std::string NetworkLabel(const World& world, const Connection& c, uint32_t viewer) {
    if (c.kind == CONN_SPOUSE && (world.persons[c.a - 1].householdKind == kPartnerHousehold ||
                                  world.persons[c.b - 1].householdKind == kPartnerHousehold)) {
        return "ROMANCE_EX";
    }
    return RelationKeyName(c, viewer);
}

void AssignNetworkName(std::string& out, const PersonRecord& person, const PersonRecord& other, uint32_t kind) {
    const bool knownRelative = other.familyRoot == person.id && (person.knowledge & RelativeKnowledgeBit(kind)) != 0;
    if ((other.knowledge & kKnowsName) || knownRelative) return AssignGeneratedName(out, other);
    AssignTextForKey(out, "PHONE_UNKNOWN");
}

void AddNetworkTab(DrawList& list, const World& world, const PhoneState& state, const PersonRecord& person) {
    const uint32_t id = state.selectedId;
    uint32_t seen = 0;
    uint32_t drawn = 0;
    static std::vector<uint32_t> indexes;
    ConnectionIndicesOf(world, id, indexes);
    for (uint32_t i : indexes) {
        const Connection& c = world.connections[i];
        if (drawn == kNetworkRowsShown) break;
        if (seen++ < state.networkScroll) continue;
        const uint32_t otherId = c.a == id ? c.b : c.a;
        if (!IsValidPersonId(world, otherId) || !IsValidPersonId(world, c.a) || !IsValidPersonId(world, c.b)) continue;
        const float y = 239.0f + 25.0f * static_cast<float>(drawn++);
        AddPhoneRect(list, 44, y + 3, 3, 15, kBar);  // the branch mark
        AddPhoneRect(list, 47, y + 9, 8, 1, kBar);
        // Kept between rebuilds: the tab is rebuilt every quarter second.
        static std::string text;
        static std::string name;
        AssignTextForKey(text, NetworkLabel(world, c, id));
        AssignNetworkName(name, person, world.persons[otherId - 1], c.kind);
        text += ": ";
        text += name;
        AddPhoneText(list, 59, y, 230, 12, text, ALIGN_LEFT, kInk);
    }
    if (drawn == 0) AddCentred(list, 252, 13, "NET_EMPTY");
}

void AddRomanceFamilyTab(DrawList& list, const PersonRecord& person) {
    const bool married = IsMarried(person);
    if (married) AddLine(list, 233, 11, "REL_SPOUSE_CJ");
    std::string child = person.pregnancy == kChildBorn   ? FallbackName(person)
                        : person.pregnancy == kExpecting ? "ROMANCE_EXPECTING"
                                                         : "ROMANCE_NO_CHILD";
    AddLine(list, married ? 251 : 239, 13, child);
    AddLine(list, married ? 276 : 268, 12,
            TextWithArgument("ROMANCE_HOME_COUNT", std::to_string(person.nightsTogether)));
    AddLine(list, married ? 300 : 293, 12, person.pregnancy == 0 ? "ROMANCE_PLAN_HINT" : "ROMANCE_FAMILY_SAVED");
}

const char* FooterHint(uint32_t tab, const PersonRecord& person) {
    switch (tab) {
        case TAB_NETWORK:
            return "NET_SCROLL";
        case TAB_ROMANCE_FAMILY:
            return person.pregnancy == 0 ? "ROMANCE_PLAN" : "ROMANCE_FAMILY_SAVED";
        case TAB_MESSAGES:
            return "PHONE_MESSAGES";
        case TAB_ROUTINE:
            return "PHONE_ROUTINE_ROUTE";
        default:
            return "PHONE_OPEN_ACTIONS";
    }
}

}  // namespace

void AddContactTabPage(DrawList& list, const World& world, const PhoneState& state) {
    if (!IsValidPersonId(world, state.selectedId)) return;
    const PersonRecord& person = world.persons[state.selectedId - 1];
    const uint32_t tab = state.subTab % TAB_COUNT;
    AddPhonePersonName(list, 41, 196, 248, 16, world, person.id, ALIGN_LEFT, kInk);
    static std::string title;  // kept between rebuilds
    static std::string scratch;
    AssignTextForKey(scratch, kTabKeys[tab]);
    title.assign("\xE2\x80\xB9 ");  // "‹ tab ›"
    title += scratch;
    title += " \xE2\x80\xBA";
    AddCentred(list, 216, 11, title);
    switch (tab) {
        case TAB_INFO:
            AddInfoTab(list, person);
            break;
        case TAB_FAMILY:
            AddFamilyTab(list, person);
            break;
        case TAB_MEMORIES:
            AddMemoriesTab(list, person);
            break;
        case TAB_NETWORK:
            AddNetworkTab(list, world, state, person);
            break;
        case TAB_ROMANCE_FAMILY:
            AddRomanceFamilyTab(list, person);
            break;
        case TAB_ACTIONS:
            AddCentred(list, 245, 14, "PHONE_ACTIONS_HINT");
            break;
        case TAB_MESSAGES:
            AddCentred(list, 245, 14, "PHONE_MESSAGES_HINT");
            break;
        default:
            AddLine(list, 238, 12, "ROUTINE_WORK_HOURS");
            AddLine(list, 264, 12, "ROUTINE_SOCIAL_HOURS");
            AddLine(list, 290, 12, "ROUTINE_HOME_HOURS");
            break;
    }
    AddPhoneRect(list, 37, 323, 258, 1, kBar);
    AddCentred(list, 331, 14, FooterHint(tab, person));
}
