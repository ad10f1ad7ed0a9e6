// A stand-in for the pad plug-in, built for the Windows check only: one
// export that hands out an interface answering the slots the plug-in calls
// (1 a pad may be used, 2 the pad is in use, 3 API version 1.0, 5 with query
// 6 a PlayStation-style pad).
#include <cstdint>

namespace {

struct StyleRecord {
    int32_t size;
    int32_t answer;
};

struct PadInterfaceStandIn {
    virtual void Slot0() {}
    virtual bool PadAllowed() { return true; }
    virtual bool PadInUse() { return true; }
    virtual int32_t ApiVersion() { return 0x10000; }
    virtual void Slot4() {}
    virtual int32_t Query(int32_t query, void* record) {
        if (query == 6 && record != nullptr && static_cast<StyleRecord*>(record)->size == 8) {
            static_cast<StyleRecord*>(record)->answer = 0x40;
        }
        return 1;
    }
};

PadInterfaceStandIn standIn;

}  // namespace

extern "C" __declspec(dllexport) void* GetGInputInterface() { return &standIn; }
