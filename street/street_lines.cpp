/*
 * Holds the fixed wording of the street talk in constant tables and picks from it. ToneOfPedType
 * turns a ped type into a tone, and the selector functions use that tone to choose a table and a
 * caller's number to choose the entry. Fixed lines come back as pointers to string literals, so
 * they stay valid for the whole run and nobody frees them; only lines with a job, name or age are
 * built as new strings. Nothing here changes at run time, so calls need no order. AllStreetLines
 * names the tables by hand, so a new table or single line has to be entered there too.
 */
#include "street/street_lines.h"

#include "runtime/ped_types.h"

namespace {
// ExcuseLine picks with a mask of 15, so the length has to stay 16. A shorter list would still
// compile and leave null pointers at the end, which the mask can reach.
constexpr std::array<const char*, 16> kExcuseLines = {
    "Ocakta yemek var, yakmadan eve yetiseyim. Gorusuruz!",
    "Muhabbet guzel de ise gec kaldim. Sonra devam ederiz.",
    "Cocugu almaya gidecegim. Kendine iyi bak.",
    "Otobusu kacirmayayim. Bir ara yine konusuruz.",
    "Market kapanmadan yetismem lazim. Gorusuruz.",
    "Annem beni bekliyor. Simdilik musade isteyeyim.",
    "Vardiyam basliyor. Yine denk geliriz.",
    "Basim agriyor, bugun pek konusasim yok.",
    "Komsuya soz verdim, ona bir ugrayacagim.",
    "Karnim zil caliyor. Bir seyler yiyip geleyim.",
    "Eve misafir gelecek. Hazirlik yapmam lazim.",
    "Bir arkadasi bekletiyorum. Sonra gorusuruz.",
    "Faturalari yatirmam gerekiyor. Gec kalmayayim.",
    "Bugun biraz yalniz yurusem iyi olacak.",
    "Camasirlar makinede kaldi. Kosayim ben.",
    "Randevum var. Muhabbeti baska zaman tamamlayalim.",
};

// The refusals: a tone with a single string ignores h in RefusalLine, and a tone with a pair uses
// its lowest bit.
constexpr const char* kPoliceRefusal = "Seninle isim yok. Uzaklas.";
constexpr std::array<const char*, 2> kGangRefusals = {"Defol git.", "Seni duymuyorum bile."};
constexpr const char* kStreetRefusal = "Lutfen git.";
constexpr const char* kEmergencyRefusal = "Isimize engel olma.";
constexpr std::array<const char*, 2> kCivilianRefusals = {"Seninle konusmuyorum.", "Beni rahat birak."};

// What BlockingLine chooses from. There is no police entry because an arrest takes the place of
// this line for that tone.
constexpr std::array<const char*, 2> kCivilianBlockingLines = {"Yeter artik. Seninle bir daha konusmak istemiyorum.",
                                                               "Numarami sil, beni bir daha arama."};
constexpr std::array<const char*, 2> kGangBlockingLines = {"Bitti. Seninle konusmuyorum artik.",
                                                           "Bu mahallede sana yer yok. Uzak dur."};
constexpr const char* kStreetBlockingLine = "Yeter. Beni rahat birak.";
constexpr const char* kEmergencyBlockingLine = "Bu kadar yeter. Bizi rahat birak.";

constexpr std::array<const char*, 2> kCivilianFirstProvocations = {"CJ? Neyin var senin, ne oluyor boyle?",
                                                                   "Bu ne simdi? Seni anlayamiyorum."};
// Indexed directly by StreetTone, so the entries must keep the order of that enum. Slot 0 is null
// and must never be read as text: FirstProvocationLine sends civilians to their own pair, and
// AllStreetLines starts at tone 1.
constexpr std::array<const char*, kStreetToneCount> kToneFirstProvocations = {
    nullptr,  // civilians choose between two
    "CJ? Ciddi misin sen? Bunu bir daha yapma.",
    "Ne bu simdi? Dalga mi geciyorsun benimle?",
    "Neden boyle yapiyorsun? Sana bir sey yapmadim.",
    "Ciddi misin? Biz burada is yapiyoruz.",
};

// Mixes finished lines with catalog keys. Callers get either kind from StrangerHelloLine, so the
// result has to go through the language lookup before it is shown. The number in each key is its
// position here, 6 to 11.
constexpr std::array<const char*, 12> kCivilianHellos = {
    "Selam dostum. Nasil gidiyor?",
    "Iyi gunler! Mahallede bir tur mu atiyorsun?",
    "Selam. Bugun sokaklar hareketli.",
    "Hey, nasil gidiyor?",
    "Merhaba. Bir sey mi soracaktin?",
    "Selam dostum. Hava almaya mi ciktin?",
    "STREET_HELLO_6",
    "STREET_HELLO_7",
    "STREET_HELLO_8",
    "STREET_HELLO_9",
    "STREET_HELLO_10",
    "STREET_HELLO_11",
};
// The hello tables may differ in length, because StrangerHelloCount reads the size of each and
// StrangerHelloLine wraps the index by it.
constexpr std::array<const char*, 5> kPoliceHellos = {
    "Gunaydin. Bir sorun mu var?",
    "Sokaklar bugun sakin degil. Dikkatli ol.",
    "Kimlik sormuyorum, merak etme. Ne istiyorsun?",
    "Ellerini gorebilecegim yerde tut, sonra konusalim.",
    "Bu bolgede devriyedeyim. Bir sey mi gordun?",
};
constexpr std::array<const char*, 5> kGangHellos = {
    "Hey, kimsin sen? Burasi bizim mahalle.",      "Ne ariyorsun burada?",
    "Yuzun tanidik geliyor. Grove'dan misin sen?", "Dur bakalim. Bana mi bakiyordun?",
    "Is mi konusacagiz, laf mi? Cabuk ol.",
};
constexpr std::array<const char*, 5> kStreetHellos = {
    "Merhaba. Bir sey mi lazim?",
    "Selam. Vaktin var mi?",
    "Kimse durup konusmaz benimle. Sen farklisin.",
    "Selam yakisikli. Gecen seni bu sokakta gormustum.",
    "Bugun hava soguk, degil mi? Neyse, nasilsin?",
};
constexpr std::array<const char*, 4> kEmergencyHellos = {
    "Gorev basindayiz. Bir sorun mu var?",
    "Yardim lazimsa soyle, isimizi yapiyoruz.",
    "Yaralanan var mi? Yoksa acele etmem gerek.",
    "Uzun bir vardiya oldu. Kisa tutalim, olur mu?",
};

// Pieces put around a job, name or age. Their leading and trailing spaces and full stops are part
// of the sentence, as the functions that join them add none.
constexpr const char* kJobLineTail = " olarak calisiyorum. Gecinip gidiyoruz.";
constexpr const char* kRelativeLineTail = ". Bir ara yine anlatirim.";
constexpr const char* kAgeLineHead = "San Andreas'ta buyudum. ";
constexpr const char* kAgeLineTail = " yasindayim; daha yapacak cok is var.";

// The opening words for a relative, ending in a space so that the name can follow directly. A slot
// outside the enum gives an empty string instead of null, so RelativeLine can still join it and
// the line then starts with the name.
const char* RelativePrefix(RelativeSlot slot) {
    switch (slot) {
        case REL_CHILD:
            return "Cocugumun adi ";
        case REL_SPOUSE:
            return "Esimin adi ";
        case REL_SIBLING:
            return "Kardesimin adi ";
        case REL_MOTHER:
            return "Annemin adi ";
        case REL_FATHER:
            return "Babamin adi ";
    }
    return "";
}
}  // namespace

// From here on the tables are used by other files. A const at namespace scope is normally private
// to its file; the extern declarations in the header make these visible outside. The lengths stand
// in both places and must be changed together, or the build fails.
const std::array<const char*, 4> kMustGoLines = {
    "Simdi gitmem gerekiyor. Sonra konusuruz.",
    "Kendine iyi bak CJ. Ben gideyim.",
    "Sonra devam ederiz dostum.",
    "Bugunluk bu kadar. Gorusuruz!",
};
const std::array<const char*, 4> kBusyLines = {
    "Su an mesgulum, sonra konusalim.",
    "Biraz acelem var. Sonra olur mu?",
    "Simdi kafam dolu, musade et.",
    "Bir isi halletmem gerekiyor. Gorusuruz.",
};
const char* const kBatteryRequestLine = "Kaputun altindaki aku baglantisina bakabilir misin? Burada kaldim.";

const std::array<const char*, 4> kCalmLines = {
    "Tamam, uzatmayalim. Sen yoluna, ben yoluma.",
    "Peki CJ. Bir daha boyle konusma.",
    "Anlastik. Biraz sakinlik iyi gelir.",
    "Tamam, meseleyi burada kapatalim.",
};
const std::array<const char*, 6> kAnnoyedLines = {
    "Derdin ne senin? Yoluna baksana!", "Tanimadigin insanla boyle konusma.",
    "Baska eglencen yok mu senin?",     "Agzindan cikana dikkat et.",
    "Bugun benimle ugrasma!",           "Hadi, isine bak. Basimi agritma.",
};
const std::array<const char*, 3> kFightLines = {
    "Yeter artik! Sen kasindin!",
    "Gel buraya! Simdi hesaplasacagiz.",
    "O lafi sana yedirecegim!",
};
const std::array<const char*, 2> kPoliceWarningLines = {"Beni sinama. Bu son uyari.",
                                                        "Polisle dalga gecilmez. Geri cekil."};
const std::array<const char*, 2> kGangWarningLines = {"Sabrimi tasirma. Bir daha deneme.",
                                                      "Beni test etme. Pisman olursun."};
const std::array<const char*, 4> kKnownHelloLines = {
    "CJ, yine denk geldik! Nasilsin?",
    "Hey CJ! Uzun zaman oldu.",
    "CJ, mahallede haber var mi?",
    "Bak kim gelmis! Nasil gidiyor CJ?",
};
const std::array<const char*, 4> kFriendHelloLines = {
    "CJ! Dostum, seni gormek iyi geldi!",
    "Kardesim CJ! Keyfin yerinde mi?",
    "CJ, iyi ki denk geldik. Neler yapiyorsun?",
    "Hey dostum! Bugun nasil gidiyor?",
};
const std::array<const char*, 3> kPartnerHelloLines = {
    "Askim! Seni gormek ne guzel.",
    "Hey yakisikli! Seni ozledim.",
    "CJ, bugun de gelmissin. Cok sevindim.",
};
const std::array<const char*, 8> kGroveStrangerLines = {
    "AMBIENT_GROVE_0", "AMBIENT_GROVE_1", "AMBIENT_GROVE_2", "AMBIENT_GROVE_3",
    "AMBIENT_GROVE_4", "AMBIENT_GROVE_5", "AMBIENT_GROVE_6", "AMBIENT_GROVE_7",
};
// These tables hold catalog keys only, so a key shown without the lookup would appear as its raw
// name.
const std::array<const char*, 3> kIntroNameKeys = {"INTRO_NAME_0", "INTRO_NAME_1", "INTRO_NAME_2"};
const std::array<const char*, 4> kIntroBoundaryKeys = {"INTRO_BOUNDARY_0", "INTRO_BOUNDARY_1", "INTRO_BOUNDARY_2",
                                                       "INTRO_BOUNDARY_3"};
const std::array<const char*, 3> kContactOfferKeys = {"INTRO_CONTACT_OFFER", "INTRO_CONTACT_OFFER_1",
                                                      "INTRO_CONTACT_OFFER_2"};
const std::array<const char*, 5> kPoliceTalkLines = {
    "Devriye uzun suruyor. Sen burada ne yapiyorsun?",      "Bir sey gorursen bana soyle. Bu mahalle emanet.",
    "Bu hafta uc araba calindi. Sen bir sey duydun mu?",    "Kahvemi bile bitiremedim, telsiz susmuyor.",
    "Tenpenny'nin adamlari gibi degilim. Isimi yapiyorum.",
};
const std::array<const char*, 5> kGangTalkLines = {
    "Mahallede gozum uzerinde. Bir sey olursa duyarim.",    "Dikkat et, buralarda herkes birbirini tanir.",
    "Ballas'lar dun gece yine buradaydi. Gozunu acik tut.", "Para kazanmak istiyorsan dogru kisileri tanimalisin.",
    "Polis son gunlerde cok dolasiyor. Bir dalavere var.",
};
const std::array<const char*, 4> kStreetTalkLines = {
    "Sokakta gunler uzun. Insan yalniz kaliyor.",
    "Eskiden bir isim, bir evim vardi. Hayat iste.",
    "Bu sehirde kimse kimseyi gormuyor. Sen gordun ama.",
    "Bir gun buradan gidecegim. Belki Las Venturas'a.",
};
const std::array<const char*, 4> kInsideHelloKeys = {"INSIDE_HELLO_0", "INSIDE_HELLO_1", "INSIDE_HELLO_2",
                                                     "INSIDE_HELLO_3"};

// Each entry pairs a line with its lineKind, so the two move together when entries are reordered.
// The positions matter as well: kFavourSmallTalk (11) and kFavourStandIn (6) in the header point
// into this table, so inserting a line before either one shifts it and calls for new constants.
// The doubled braces are needed because the elements are themselves brace-initialized structs.
const std::array<SmallTalkLine, 12> kSmallTalkLines = {{
    {"Sen de benim gibi mahallede tur atiyorsun galiba.", 6},
    {"Dun komsu kedisini ariyordu. Kedi de adamin arabasinda uyuyormus!", 3},
    {"Az once birinin arabasi kendi kendine kaydi. Adam pesinden kostu!", 4},
    {"Is bitiyor, evde yine is cikiyor. Her gun ayni kosturmaca.", 5},
    {"Buralarda her gun bir tuhaflik. Sen de alistin mi?", 5},
    {"Bir sey soracak gibisin CJ. Ne oldu?", 7},
    {"Benim gibi sakin bir gun isteyen cok kisi vardir.", 0},
    {"Mahalledeki dukkan yine el degistirmis. Duydun mu?", 4},
    {"Sen de hava almaya cikmissin. Ben de onu yapiyorum.", 6},
    {"Otobuse yetisecegim diye kostum, yanlis yone gidiyormusum!", 3},
    {"Bazen gune hic baslamasam diyorum. Isler birikiyor.", 5},
    {"Bir gun isim duserse sana sorabilir miyim, dostum?", 8},
}};

const char* const kNothingToDefuseLine = "Bir sorun yok. Iyi gunler.";
const char* const kDefuseDisbeliefLine = "Az once de aynisini soyledin. Artik sana inanmiyorum.";
const char* const kArrestLine = "Yeter! Tutuklaniyorsun. Eller basinin ustune!";
const char* const kLastWarningLine = "Uzak dur benden! Son kez soyluyorum.";
const char* const kColdGreetingLine = "Seninle konusmak istemiyorum.";
const char* const kRomanceGoodbyeKey = "ROMANCE_GOODBYE";
const char* const kWholeFamilyToldLine = "Aileyi de tanidin artik! Bir gun daha uzun otururuz.";

// Sorts the ped type by comparison, and whatever matches no test is a civilian, negative or
// unknown numbers included. The criminal type needs its own test because it lies outside the gang
// range: type 17 is a gang by range, 18 and 19 are emergency crews, and 20 is a gang tone again.
StreetTone ToneOfPedType(int32_t pedType) {
    if (pedType == kPoliceType) return TONE_POLICE;
    if ((pedType >= kFirstGangType && pedType <= kLastGangType) || pedType == kCriminalType) return TONE_GANG;
    if (pedType == kHomelessType || pedType == kStreetWorkerType) return TONE_STREET;
    if (pedType == kMedicType || pedType == kFiremanType) return TONE_EMERGENCY;
    return TONE_CIVILIAN;
}

// The mask accepts any index: 15 gives the last excuse, 16 the first again, and 35 the one at
// position 3. A running counter can therefore be passed as it is.
const char* ExcuseLine(uint32_t index) { return kExcuseLines[index & 15]; }

// Only the lowest bit of h counts, so 6 picks the first line of a pair and 7 the second. The tone
// is a plain number here, and the default case serves civilians as well as values outside the
// enum, so the result is never null.
const char* RefusalLine(uint32_t tone, uint32_t h) {
    switch (tone) {
        case TONE_POLICE:
            return kPoliceRefusal;
        case TONE_GANG:
            return kGangRefusals[h & 1];
        case TONE_STREET:
            return kStreetRefusal;
        case TONE_EMERGENCY:
            return kEmergencyRefusal;
        default:
            return kCivilianRefusals[h & 1];
    }
}

// Works like RefusalLine, but has no police case: TONE_POLICE would fall to the default and get a
// civilian line, so the caller has to handle the arrest before asking.
const char* BlockingLine(uint32_t tone, uint32_t h) {
    switch (tone) {
        case TONE_GANG:
            return kGangBlockingLines[h & 1];
        case TONE_STREET:
            return kStreetBlockingLine;
        case TONE_EMERGENCY:
            return kEmergencyBlockingLine;
        default:
            return kCivilianBlockingLines[h & 1];
    }
}

const char* FirstProvocationLine(uint32_t tone, uint32_t h) {
    // This test does two jobs: it keeps civilians away from the null slot 0 and keeps the index
    // below the table's five entries. Tone 3 reads slot 3, while tone 7 gets one of the two
    // civilian lines.
    if (tone == TONE_CIVILIAN || tone >= kStreetToneCount) return kCivilianFirstProvocations[h & 1];
    return kToneFirstProvocations[tone];
}

// The result is the divisor in StrangerHelloLine, so it must not be 0; every table has entries.
// Unknown tones count as civilian, just as they do there.
uint32_t StrangerHelloCount(uint32_t tone) {
    switch (tone) {
        case TONE_POLICE:
            return static_cast<uint32_t>(kPoliceHellos.size());
        case TONE_GANG:
            return static_cast<uint32_t>(kGangHellos.size());
        case TONE_STREET:
            return static_cast<uint32_t>(kStreetHellos.size());
        case TONE_EMERGENCY:
            return static_cast<uint32_t>(kEmergencyHellos.size());
        default:
            return static_cast<uint32_t>(kCivilianHellos.size());
    }
}

const char* StrangerHelloLine(uint32_t tone, uint32_t index) {
    // Wraps the index into the table of this tone. With four emergency lines, index 6 becomes 2;
    // with twelve civilian lines it stays 6. The switch below must pair tones and tables exactly
    // as StrangerHelloCount does, or the wrapped index could run past a shorter table.
    index %= StrangerHelloCount(tone);
    switch (tone) {
        case TONE_POLICE:
            return kPoliceHellos[index];
        case TONE_GANG:
            return kGangHellos[index];
        case TONE_STREET:
            return kStreetHellos[index];
        case TONE_EMERGENCY:
            return kEmergencyHellos[index];
        default:
            return kCivilianHellos[index];
    }
}

// The view is copied into a string first, since a view has no terminating zero to rely on and
// cannot simply be added to a literal. The job starts the sentence, so it appears exactly as
// passed in.
std::string JobLine(std::string_view job) { return std::string(job) + kJobLineTail; }

std::string RelativeLine(RelativeSlot slot, std::string_view name) {
    // With REL_MOTHER and the name "Ada" this gives "Annemin adi Ada. Bir ara yine anlatirim."
    return RelativePrefix(slot) + std::string(name) + kRelativeLineTail;
}

// Age 34 gives "San Andreas'ta buyudum. 34 yasindayim; daha yapacak cok is var."
std::string AgeLine(int32_t age) { return kAgeLineHead + std::to_string(age) + kAgeLineTail; }

// Copies the fixed lines and keys into one list, table after table, without removing duplicates.
// The pieces used by JobLine, RelativeLine and AgeLine are not in it.
std::vector<std::string> AllStreetLines() {
    std::vector<std::string> lines;
    // Generic because arrays of different lengths are different types. Each pointer is turned into
    // a std::string, which must not be done with null, so a table with an empty slot cannot go
    // through here.
    auto add = [&lines](const auto& table) { lines.insert(lines.end(), table.begin(), table.end()); };
    add(kMustGoLines);
    add(kBusyLines);
    add(kExcuseLines);
    add(kGangRefusals);
    add(kCivilianRefusals);
    add(kCivilianBlockingLines);
    add(kGangBlockingLines);
    add(kCivilianFirstProvocations);
    add(kCivilianHellos);
    add(kPoliceHellos);
    add(kGangHellos);
    add(kStreetHellos);
    add(kEmergencyHellos);
    add(kCalmLines);
    add(kAnnoyedLines);
    add(kFightLines);
    add(kPoliceWarningLines);
    add(kGangWarningLines);
    add(kKnownHelloLines);
    add(kFriendHelloLines);
    add(kPartnerHelloLines);
    add(kGroveStrangerLines);
    add(kIntroNameKeys);
    add(kIntroBoundaryKeys);
    add(kContactOfferKeys);
    add(kPoliceTalkLines);
    add(kGangTalkLines);
    add(kStreetTalkLines);
    add(kInsideHelloKeys);
    // Small talk needs its own loop, as its elements are structs and only the text belongs in the
    // list.
    for (const SmallTalkLine& line : kSmallTalkLines) lines.emplace_back(line.text);
    // Starts at 1 to skip the null civilian slot; the civilian pair was added above.
    for (size_t tone = 1; tone < kStreetToneCount; ++tone) lines.emplace_back(kToneFirstProvocations[tone]);
    // Lines that stand alone and belong to no table. Each has to be named here, since nothing else
    // would bring it into the list.
    for (const char* line :
         {kBatteryRequestLine, kPoliceRefusal, kStreetRefusal, kEmergencyRefusal, kStreetBlockingLine,
          kEmergencyBlockingLine, kNothingToDefuseLine, kDefuseDisbeliefLine, kArrestLine, kLastWarningLine,
          kColdGreetingLine, kRomanceGoodbyeKey, kWholeFamilyToldLine}) {
        lines.emplace_back(line);
    }
    return lines;
}
