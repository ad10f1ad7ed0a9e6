/*
 * Turns the pad's words into control states and keeps the buttons the plug-in acts on from
 * reaching the game. UpdateGamepad binds the pad plug-in when none is bound, reads the words,
 * passes them to MapPadButtons, then writes them back with the hidden ones zeroed. MapPadButtons
 * works from its arguments alone and remembers held buttons in the edge state, so the same
 * PadEdgeState has to be handed in from one call to the next. The mapping must come before the
 * write, which erases the very presses it looks at.
 */
#include "runtime/pad_input.h"

#include "runtime/draw_list.h"
#include "runtime/game_state.h"
#include "runtime/host/os.h"
#include "runtime/host/pad_plugin.h"
#include "runtime/log.h"
#include "runtime/world_queries.h"

namespace {

// Pad words the plug-in maps, by the labels shown for them.
constexpr int kWordL1 = 4;
constexpr int kWordR1 = 6;
constexpr int kWordUp = 8;
constexpr int kWordDown = 9;
constexpr int kWordLeft = 10;
constexpr int kWordRight = 11;
constexpr int kWordSquare = 14;    // X on a letter pad
constexpr int kWordTriangle = 15;  // Y
constexpr int kWordCross = 16;     // A
constexpr int kWordCircle = 17;    // B
// Words 4..19 are tested for presses and can be hidden one by one; words 0..3 are only ever zeroed
// together, while the phone is open.
constexpr int kFirstButtonWord = 4;
constexpr int kLastButtonWord = 19;

// Every button word 4..19 but word 12, hidden while the phone is open.
constexpr uint32_t kPhoneHideMask = 0xFEFF0;
// Words 4, 6, 11, 14, 15, 16 and 17: the focus combination and its actions.
constexpr uint32_t kComboHideMask = 0x3C850;
constexpr uint32_t kPhoneComboHideMask = 0x110;   // words 4 and 8
constexpr uint32_t kVitalsComboHideMask = 0x210;  // words 4 and 9

constexpr uint32_t Bit(int word) { return 1u << word; }

// A pad of 0 means nothing is bound, and UpdateGamepad then looks again once retryTick is reached.
// A bound interface is kept until ResetPadInputForNewProcess.
struct PadBinding {
    host::PadInterface pad = 0;
    uint32_t retryTick = 0;  // 0 = look now
};
PadBinding padBinding;

// Compares the first eight characters without regard to ASCII case, then wants the name to end or
// a dot to follow: "ginputsa.dll" matches, "GInputSA2.asi" does not.
bool IsPadPluginName(const std::u16string& name) {
    static constexpr char16_t kStem[] = u"GInputSA";
    constexpr size_t kStemLength = 8;
    if (name.size() < kStemLength) return false;
    for (size_t i = 0; i < kStemLength; ++i) {
        char16_t c = name[i];
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        char16_t k = kStem[i];
        if (k >= u'a' && k <= u'z') k = static_cast<char16_t>(k - 32);
        if (c != k) return false;
    }
    return name.size() == kStemLength || name[kStemLength] == u'.';
}

host::ModuleAddress FindPadPluginModule() {
    host::ModuleAddress module = host::OsFindModule(u"GInputSA.asi");
    if (module != 0) return module;
    for (const host::LoadedModule& loaded : host::OsListModules()) {
        if (IsPadPluginName(loaded.name)) return loaded.module;
    }
    return 0;
}

// One lookup of the pad plug-in; true when its interface is bound.
bool BindPadPlugin() {
    host::ModuleAddress module = FindPadPluginModule();
    if (module == 0) return false;
    // The module was found by the pad plug-in's name, so its first ordinal is
    // the interface export of builds that do not name it; that fallback is
    // taken only when the named export is missing.
    host::ExportAddress entry = host::OsModuleExport(module, "GetGInputInterface");
    if (entry == 0) entry = host::OsModuleExportByOrdinal(module, 1);
    if (entry == 0) return false;
    host::PadInterface pad = host::OsCallInterfaceExport(entry);
    if (pad == 0) return false;
    const uint32_t version = host::OsPadApiVersion(pad);
    if (version < kPadApiVersionFirst || version > kPadApiVersionLast) return false;
    // The interface is stored only after the version check and the pin have both succeeded, so a
    // failure at any step leaves padBinding.pad at 0 and a later retry starts over.
    if (!host::OsPinModuleAt(entry)) return false;
    padBinding.pad = pad;
    AppendLogLine("INPUT GInput API connected; version=" + std::to_string(version));
    return true;
}

bool PlayerStationary() {
    const host::HostAddress player = host::HostGetPlayerPed();
    if (player == 0) return false;
    // On foot the player counts as stationary at any speed; in a vehicle only the driver can.
    if (!host::HostPedInVehicle(player)) return true;
    const host::HostAddress vehicle = PlayerVehicleIfDriver(player);
    if (vehicle == 0) return false;
    const host::HostVec3 speed = host::HostVehicleMoveSpeed(vehicle);
    // Comparing squares avoids a square root: the limit 0.0009 is 0.03 squared, so a speed of
    // (0.02, 0.02, 0) gives 0.0008 and counts as standing still.
    return speed.x * speed.x + speed.y * speed.y + speed.z * speed.z < kPadStationarySpeedSquared;
}

}  // namespace

PadMapping MapPadButtons(PadEdgeState& edge, const host::PadWords& words, bool connected, bool inUse, bool active,
                         bool phoneOpen, bool stationary) {
    PadMapping out;
    // The reset also clears initialised, so the next call that gets past this test suppresses
    // whatever is held at that moment.
    if (!connected || !active) {
        edge = PadEdgeState{};
        return out;
    }
    uint32_t pressed = 0;
    for (int word = kFirstButtonWord; word <= kLastButtonWord; ++word) {
        if (words[static_cast<size_t>(word)] > kPadPressedAbove) pressed |= Bit(word);
    }
    if (!edge.initialised) {
        edge.initialised = 1;
        edge.lastPhoneOpen = phoneOpen ? 1 : 0;
        edge.suppressed = pressed;
    }
    if (!inUse) {
        // Buttons held when the pad becomes the active input wait for release.
        edge.lastPhoneOpen = phoneOpen ? 1 : 0;
        edge.suppressed = pressed;
        edge.stickyHidden = 0;
        return out;
    }
    if ((phoneOpen ? 1 : 0) != edge.lastPhoneOpen) {
        // The button that opened or closed the phone does not act again.
        edge.suppressed |= pressed;
        edge.lastPhoneOpen = phoneOpen ? 1 : 0;
    }
    // A suppressed button leaves the set once it is up, so its next press counts. If word 16 is
    // held while the phone opens, bit 16 stays suppressed and CTRL_PHONE_SELECT reads 0 until the
    // button is released and pressed again.
    edge.suppressed &= pressed;
    const uint32_t live = pressed & ~edge.suppressed;
    edge.stickyHidden &= pressed;
    auto on = [live](int word) -> uint8_t { return (live & Bit(word)) != 0 ? 1 : 0; };

    if (phoneOpen) {
        out.zeroFirstWords = 1;
        out.states[CTRL_PHONE_UP] = on(kWordUp);
        out.states[CTRL_PHONE_DOWN] = on(kWordDown);
        out.states[CTRL_PHONE_LEFT] = on(kWordLeft);
        out.states[CTRL_PHONE_RIGHT] = on(kWordRight);
        out.states[CTRL_PHONE_SELECT] = on(kWordCross);
        out.states[CTRL_PHONE_BACK] = on(kWordCircle);
        out.states[CTRL_PHONE_CLOSE] = on(kWordTriangle);
        // Remembers the buttons held under the phone's mask. If word 17 is still down on the first
        // update after the phone closes, the phone's mask no longer applies, but bit 17 is still
        // in stickyHidden and the game does not see the press.
        edge.stickyHidden |= pressed & kPhoneHideMask;
        out.hideMask = kPhoneHideMask | edge.stickyHidden;
        return out;
    }

    const bool combo = stationary && on(kWordL1) && on(kWordR1);
    out.states[CTRL_FOCUS] = combo ? 1 : 0;
    if (combo) {
        out.states[CTRL_GREET] = on(kWordCross);
        out.states[CTRL_PROVOKE] = on(kWordCircle);
        out.states[CTRL_DEFUSE] = on(kWordSquare);
        out.states[CTRL_ROB] = on(kWordTriangle);
        out.states[CTRL_REPAIR] = on(kWordRight);
    }
    // R1 has to be up here, so that L1 with R1 stays the focus combination and cannot open the
    // phone or the vitals at the same time.
    if (!on(kWordR1)) {
        out.states[CTRL_PHONE] = on(kWordL1) & on(kWordUp);
        out.states[CTRL_VITALS] = on(kWordL1) & on(kWordDown);
    }
    uint32_t hide = combo ? kComboHideMask : 0;
    if (out.states[CTRL_PHONE]) hide |= kPhoneComboHideMask;
    if (out.states[CTRL_VITALS]) hide |= kVitalsComboHideMask;
    // Takes the raw presses rather than the live ones, so a button that is suppressed but still
    // down is hidden as well. Buttons that are up are not remembered.
    edge.stickyHidden |= hide & pressed;
    out.hideMask = hide | edge.stickyHidden;
    return out;
}

void UpdateGamepad(bool active, bool phoneOpen) {
    padControlStates.fill(0);
    if (!controllerSettings.enabled) {
        ClearControlStates();
        return;
    }
    if (padBinding.pad == 0) {
        const uint32_t now = host::OsTickCount();
        if (padBinding.retryTick != 0 && !IsTickReached(now, padBinding.retryTick)) {
            ClearControlStates();
            return;
        }
        // Set before the lookup, so a failed one is spaced too: a failure at tick 10000 is not
        // repeated before tick 12000.
        padBinding.retryTick = now + kPadBindRetryMs;
        if (!BindPadPlugin()) {
            ClearControlStates();
            return;
        }
    }
    const bool connected = host::OsPadAllowed(padBinding.pad);
    const bool inUse = connected && host::OsPadInUse(padBinding.pad);
    const host::HostAddress hostPad = active && connected ? host::HostPad0() : 0;
    if (hostPad == 0) {
        ClearControlStates();
        return;
    }
    // A local copy: the mapping sees the real presses, and the zeroing below reaches the game only
    // through HostWritePadWords. When the pad is not in use the mapping hides nothing and the
    // words go back unchanged.
    host::PadWords words = host::HostReadPadWords(hostPad);
    const PadMapping mapping =
        MapPadButtons(padEdgeState, words, connected, inUse, active, phoneOpen, PlayerStationary());
    padControlStates = mapping.states;
    if ((inUse ? 1 : 0) != gamepadInUse) phoneRedraw = 1;
    gamepadInUse = inUse ? 1 : 0;
    if (inUse) {
        // A negative glyphs setting asks the pad for its style; 1 forces style 1 and any other
        // value style 0.
        const uint8_t style = controllerSettings.glyphs < 0 ? (host::OsPadIsPlayStationStyle(padBinding.pad) ? 1 : 0)
                                                            : (controllerSettings.glyphs == 1 ? 1 : 0);
        if (style != padGlyphStyle) {
            padGlyphStyle = style;
            phoneRedraw = 1;
        }
    }
    if (mapping.zeroFirstWords) {
        for (int word = 0; word < kFirstButtonWord; ++word) words[static_cast<size_t>(word)] = 0;
    }
    for (int word = kFirstButtonWord; word <= kLastButtonWord; ++word) {
        if ((mapping.hideMask & Bit(word)) != 0) words[static_cast<size_t>(word)] = 0;
    }
    host::HostWritePadWords(hostPad, words);
}

// Clears retryTick as well, so the next enabled update looks for the plug-in at once.
void ResetPadInputForNewProcess() { padBinding = PadBinding{}; }
