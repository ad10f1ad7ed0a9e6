// One rebuild of the phone's display list (the render frame rebuilds it at
// most every 250 ms, or when something it shows changed) on the pages that
// walk the whole World: 32768 persons and 65536 connections, 8 of them the
// selected person's. The argument is how many of the persons (the first ones)
// are contacts CJ knows by name and likes: a long game's few hundred, or all.
// The list is rebuilt in place, as the render frame does; allocations_per_rebuild
// counts what a rebuild of the same page still allocates.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "world/world.h"
#include "phone/appointments.h"
#include "phone/phone_display.h"
#include "phone/phone_state.h"
#include "sim/sim.h"
#include "sim/sim_session.h"
#include "bench/allocations.h"

namespace {

constexpr uint32_t kSelected = 100;

void PrepareFullWorld(int64_t contacts) {
    static const std::filesystem::path root = std::filesystem::temp_directory_path() / "mirevale-phone-pages-bench";
    sim::StartProcess(root);
    sim::StartStockPlugin();
    sim::RunFrames(1);
    while (world.persons.size() < kMaxPersons) {
        PersonRecord& person = AddPersonRecord(world, static_cast<uint8_t>(world.persons.size() % 2));
        const bool contact = static_cast<int64_t>(person.id) <= contacts;
        person.journal = contact ? 1 : 0;
        person.knowledge = contact ? 1 : 0;
        person.affinity = 30 + static_cast<int32_t>(person.id % 50);
    }
    for (uint32_t k = 1; k <= 8; ++k) world.connections.push_back(Connection{kSelected, kSelected + k, k % 3});
    for (uint32_t i = 0; world.connections.size() < kMaxConnections; ++i) {
        const uint32_t a = 200 + i / 2 % 32000;
        world.connections.push_back(Connection{a, a + 1 + i % 2, 1});
    }
    for (size_t d = 0; d < world.districtMood.size(); ++d) world.districtMood[d] = static_cast<int32_t>(d * 7) - 40;
    // A mailbox and two meetings for the inbox and the meetings list.
    for (uint32_t i = 0; i < 40; ++i) {
        Message message;
        message.id = i + 1;
        message.personId = i % 4 == 1 ? kSelected : 1 + i % 20;
        message.outgoing = i % 3 == 0;
        message.unread = i % 2 == 0;
        message.time = 600 + i;
        message.text = i % 4 == 0 ? "MAIL_VISIT_1" : "MAIL_GOOD_OUTING";
        world.mailbox.push_back(message);
    }
    for (uint32_t i = 0; i < 2; ++i) {
        Appointment appointment;
        appointment.personId = 3 + i;
        appointment.msUntilStart = 90000 + 1000 * i;
        world.appointments.push_back(appointment);
    }
}

void RebuildPage(benchmark::State& state, uint32_t page, uint32_t subTab) {
    PrepareFullWorld(state.range(0));
    PhoneState phone;
    phone.page = page;
    phone.subTab = subTab;
    phone.selectedId = kSelected;
    phone.networkScroll = 3;
    DrawList list;
    RebuildPhoneDisplayList(list, world, phone, "18:30");  // the page's first build fills the buffers
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        RebuildPhoneDisplayList(list, world, phone, "18:30");
        benchmark::DoNotOptimize(list.texts.data());
    }
    state.counters["allocations_per_rebuild"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
    state.counters["texts"] = static_cast<double>(list.texts.size());
}

void Contacts(benchmark::State& state) { RebuildPage(state, PAGE_CONTACTS, 0); }
void Meetings(benchmark::State& state) { RebuildPage(state, PAGE_MEETINGS, 0); }
void Inbox(benchmark::State& state) { RebuildPage(state, PAGE_INBOX, 0); }
void Thread(benchmark::State& state) { RebuildPage(state, PAGE_THREAD, 0); }
void Settings(benchmark::State& state) { RebuildPage(state, PAGE_SETTINGS, 0); }
void Controls(benchmark::State& state) { RebuildPage(state, PAGE_CONTROLS, 0); }
void ContactInfoTab(benchmark::State& state) { RebuildPage(state, PAGE_CONTACT, TAB_INFO); }
void ContactNetworkTab(benchmark::State& state) { RebuildPage(state, PAGE_CONTACT, TAB_NETWORK); }
void ContactFamilyTab(benchmark::State& state) { RebuildPage(state, PAGE_CONTACT, TAB_FAMILY); }
void ContactActions(benchmark::State& state) { RebuildPage(state, PAGE_ACTIONS, 0); }
void AskPage(benchmark::State& state) { RebuildPage(state, PAGE_ASK, 0); }
void Journal(benchmark::State& state) { RebuildPage(state, PAGE_JOURNAL, 0); }

}  // namespace

BENCHMARK(Contacts)->Arg(500)->Arg(32768)->Unit(benchmark::kMicrosecond);
BENCHMARK(Meetings)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(Inbox)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(Thread)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(Settings)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(Controls)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(ContactInfoTab)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(ContactNetworkTab)->Arg(500)->Arg(32768)->Unit(benchmark::kMicrosecond);
BENCHMARK(ContactFamilyTab)->Arg(500)->Arg(32768)->Unit(benchmark::kMicrosecond);
BENCHMARK(ContactActions)->Arg(500)->Arg(32768)->Unit(benchmark::kMicrosecond);
BENCHMARK(AskPage)->Arg(500)->Arg(32768)->Unit(benchmark::kMicrosecond);
BENCHMARK(Journal)->Arg(500)->Arg(32768)->Unit(benchmark::kMicrosecond);
