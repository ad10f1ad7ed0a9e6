/*
 * Checks how tasks are given to simulated peds and taken back. A successful giver puts a new task
 * in primary slot 3, or in secondary slot 4 for gestures; timed, attack and flee tasks also get an
 * entry in trackedPedTasks, gestures one in eatTasks. StopExpiredPedTasks and StopEatTasks later
 * go through these lists, end what has run out and drop entries whose ped or task is gone. A ped
 * is matched by index, generation and model and a task by its address, so a task the game has put
 * in the same slot is left alone. Tests move time by advancing the simulated tick.
 */
#include "runtime/ped_tasks.h"

#include <functional>

#include "ped_scene.h"
#include "runtime/ped_predicates.h"
#include "phone/meal_scene.h"

namespace {

class PedTaskTest : public PedSceneTest {
protected:
    // The simulated tick cut to 32 bits, to be compared with the 32-bit expiry and failure times.
    static uint32_t Now() { return static_cast<uint32_t>(sim::OsState().tick); }
    // Tests compare this count before and after a call to see whether a task object was built.
    static size_t Allocated() { return G().tasks.size(); }
    // An unknown address records a failure and yields an empty task, so the caller can go on
    // reading fields without following a null pointer.
    static const sim::Task& TaskObject(host::HostAddress task) {
        const sim::Task* t = sim::TaskAt(task);
        EXPECT_NE(t, nullptr);
        // Static, so that the returned reference stays valid after the function ends.
        static const sim::Task none;
        return t ? *t : none;
    }
};

// A refused giver builds nothing: every check on the ped comes before the
// task allocator, so no game task is built and then dropped.
TEST_F(PedTaskTest, RefusedGiversAllocateNothing) {
    struct Case {
        const char* name;
        std::function<void(int32_t ped)> setup;
    };
    const Case cases[] = {
        {"slot 3 taken", [](int32_t p) { sim::GiveGameTask(p, 3, 1201); }},
        {"no task manager", [](int32_t p) { PedIn(p).hasIntelligence = false; }},
        {"ped left the pool", [](int32_t p) { sim::RemovePed(p); }},
        {"pool unusable", [](int32_t) { G().pedPoolSize = 10000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t ped = Spawn();
        c.setup(ped);
        // Taken after the setup, so that a task the game is given there is not counted against the
        // givers.
        const size_t before = Allocated();
        const host::HostAddress address = sim::PedAddress(ped);
        EXPECT_FALSE(GivePedTimedTask(address));
        EXPECT_FALSE(MakePedAttack(address, sim::PedAddress(0), true));
        EXPECT_FALSE(MakePedAttack(address, sim::PedAddress(0), false));
        EXPECT_FALSE(MakePedFleeFrom(address, sim::PedAddress(0)));
        EXPECT_EQ(Allocated(), before);
        EXPECT_TRUE(trackedPedTasks.empty());
        // Undoes the unusable pool case before the next round, since the cases share one simulated
        // process.
        G().pedPoolSize = sim::kPedPoolSize;
        // In the case where the ped has already left, this removes the same slot a second time.
        sim::RemovePed(ped);
    }
    // Looks back over all the cases at once: a task that was built but put in no slot would be
    // counted here.
    EXPECT_EQ(sim::UnplacedTaskCount(), 0u);
}

TEST_F(PedTaskTest, TrackedGiversPlaceSlotThreeAndTrack) {
    struct Case {
        const char* name;
        // Takes the ped that gets the task and a second ped to attack or flee from; the timed
        // giver ignores the second.
        std::function<bool(host::HostAddress ped, host::HostAddress other)> give;
        sim::TaskKind kind;
        uint32_t durationMs;
        // Tells attacks from other tracked tasks: HasLiveTrackedTask is expected to report an
        // attack and to pass over a flee.
        uint8_t attack;
    };
    const Case cases[] = {
        {"timed", [](host::HostAddress p, host::HostAddress) { return GivePedTimedTask(p); }, sim::TaskKind::Timed,
         4000, 0},
        {"attack, street rule", [](host::HostAddress p, host::HostAddress o) { return MakePedAttack(p, o, true); },
         sim::TaskKind::Attack, 15000, 1},
        {"attack, unarmed rule", [](host::HostAddress p, host::HostAddress o) { return MakePedAttack(p, o, false); },
         sim::TaskKind::Attack, 15000, 1},
        {"flee", [](host::HostAddress p, host::HostAddress o) { return MakePedFleeFrom(p, o); }, sim::TaskKind::Flee,
         15000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is shared by all the cases, and entries left from earlier rounds would break
        // the size check of 1 below.
        trackedPedTasks.clear();
        const int32_t ped = Spawn();
        ASSERT_TRUE(c.give(sim::PedAddress(ped), sim::PedAddress(0)));
        const host::HostAddress task = TaskInSlot3(ped);
        ASSERT_NE(task, 0u);
        EXPECT_EQ(TaskObject(task).kind, c.kind);
        // The task object carries the same duration that the tracking entry turns into an expiry
        // tick.
        EXPECT_EQ(TaskObject(task).argument, static_cast<int32_t>(c.durationMs));
        ASSERT_EQ(trackedPedTasks.size(), 1u);
        const TrackedPedTask& entry = trackedPedTasks[0];
        EXPECT_EQ(entry.poolIndex, ped);
        EXPECT_EQ(entry.generation, PedIn(ped).generation);
        EXPECT_EQ(entry.modelId, kModel);
        EXPECT_EQ(entry.task, task);
        // No tick passes between the giver and this check. An attack given at tick 1000 with its
        // 15000 ms is tracked until tick 16000, a timed task given then until 5000.
        EXPECT_EQ(entry.expiryTick, Now() + c.durationMs);
        EXPECT_EQ(entry.attack, c.attack);
        // A timed task is given without a second ped, so there is no target to compare.
        if (c.kind == sim::TaskKind::Attack || c.kind == sim::TaskKind::Flee) {
            EXPECT_EQ(TaskObject(task).target, sim::PedAddress(0));
        }
        sim::RemovePed(ped);
    }
}

TEST_F(PedTaskTest, AttackAndFleeRespectWhoMayBeTasked) {
    struct Case {
        const char* name;
        int32_t type;
        std::function<void(int32_t)> setup;
        // Expected answers of MakePedAttack with its last argument true and then false, and of
        // MakePedFleeFrom. An armed civilian or a gang member can be made to attack only under the
        // street rule, while police refuse both attacks and can still be made to flee.
        bool streetAttack;
        bool unarmedAttack;
        bool flee;
    };
    const Case cases[] = {
        {"unarmed civilian", 4, [](int32_t) {}, true, true, true},
        {"armed civilian", 4, [](int32_t p) { PedIn(p).weapons[2] = 22; }, true, false, true},
        {"gang member", 8, [](int32_t) {}, true, false, true},
        {"police", 6, [](int32_t) {}, false, false, true},
        {"host-reserved", 4, [](int32_t p) { PedIn(p).hostReserved = true; }, false, false, false},
        {"conversation partner", 4,
         [](int32_t p) {
             G().conversationActive = true;
             G().conversationPartner = p;
         },
         false, false, false},
        {"busy with a game task", 4, [](int32_t p) { sim::GiveGameTask(p, 1, 500); }, false, false, false},
    };
    using Giver = std::function<bool(host::HostAddress ped)>;
    // In the same order as the expected array and the trace names below; the three are matched by
    // index.
    const Giver givers[] = {
        [](host::HostAddress p) { return MakePedAttack(p, sim::PedAddress(0), true); },
        [](host::HostAddress p) { return MakePedAttack(p, sim::PedAddress(0), false); },
        [](host::HostAddress p) { return MakePedFleeFrom(p, sim::PedAddress(0)); },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool expected[] = {c.streetAttack, c.unarmedAttack, c.flee};
        for (size_t rule = 0; rule < 3; ++rule) {
            SCOPED_TRACE(rule == 0 ? "street attack" : rule == 1 ? "unarmed attack" : "flee");
            // A new ped for each rule, since a success fills slot 3 and the next giver would then
            // refuse the same ped.
            const int32_t ped = Spawn(c.type);
            c.setup(ped);
            const size_t before = Allocated();
            EXPECT_EQ(givers[rule](sim::PedAddress(ped)), expected[rule]);
            // Exactly one task for a success; a helper task built on the way would show up as a
            // second.
            EXPECT_EQ(Allocated(), before + (expected[rule] ? 1u : 0u));
            sim::RemovePed(ped);
            // Freed slots are reused, so a partner index left over from this round could match the
            // next ped and make its givers refuse.
            G().conversationActive = false;
            G().conversationPartner = -1;
        }
    }
}

TEST_F(PedTaskTest, AllocatorOutOfMemoryGivesNothing) {
    const int32_t ped = Spawn();
    // Nothing is wrong with the ped here, so the failure comes from the allocator alone. The
    // givers must then leave slot 3 empty and add no entry, or the list would name a task that
    // does not exist.
    G().taskAllocationsLeft = 0;
    EXPECT_FALSE(GivePedTimedTask(sim::PedAddress(ped)));
    EXPECT_FALSE(MakePedFleeFrom(sim::PedAddress(ped), sim::PedAddress(0)));
    // This giver reports failure with address 0, where the others return false.
    EXPECT_EQ(GivePedGoToPointTask(sim::PedAddress(ped), host::HostVec3{1, 2, 3}), 0u);
    EXPECT_EQ(TaskInSlot3(ped), 0u);
    EXPECT_TRUE(trackedPedTasks.empty());
}

TEST_F(PedTaskTest, GivePedTrackedTaskNeedsAPedOfThePool) {
    const int32_t ped = Spawn();
    // Built directly and offered to more than one ped address; the refused calls must leave it
    // usable for the last one, which places it.
    const host::HostAddress task = host::HostNewTimedTask(4000);
    // An address 2 bytes into a ped object and one just past the pool name no ped, and task 0
    // leaves nothing to place.
    EXPECT_FALSE(GivePedTrackedTask(sim::PedAddress(ped) + 2, task, 4000, false));
    EXPECT_FALSE(GivePedTrackedTask(sim::PedAddress(sim::kPedPoolSize), task, 4000, false));
    EXPECT_FALSE(GivePedTrackedTask(sim::PedAddress(ped), 0, 4000, false));
    EXPECT_TRUE(trackedPedTasks.empty());
    // The plug-in's own slot is replaced; the caller has tested the ped.
    sim::GiveGameTask(ped, 3, 1201);
    EXPECT_TRUE(GivePedTrackedTask(sim::PedAddress(ped), task, 4000, false));
    EXPECT_EQ(TaskInSlot3(ped), task);
    EXPECT_EQ(trackedPedTasks.size(), 1u);
}

TEST_F(PedTaskTest, GoToPointIsUntrackedAndReturned) {
    const int32_t ped = Spawn();
    // The address returned is the caller's only hold on this task: with no entry in
    // trackedPedTasks, StopExpiredPedTasks cannot end it. The caller has to keep the address and
    // pass it to StopPedTaskIfCurrent or AbortPedTaskRef.
    const host::HostAddress task = GivePedGoToPointTask(sim::PedAddress(ped), host::HostVec3{5, 6, 7});
    ASSERT_NE(task, 0u);
    EXPECT_EQ(TaskInSlot3(ped), task);
    EXPECT_EQ(TaskObject(task).kind, sim::TaskKind::GoToPoint);
    EXPECT_EQ(TaskObject(task).point.y, 6.0f);
    EXPECT_TRUE(trackedPedTasks.empty());
    const size_t before = Allocated();
    EXPECT_EQ(GivePedGoToPointTask(sim::PedAddress(ped), host::HostVec3{}), 0u);  // slot 3 taken
    EXPECT_EQ(GivePedGoToPointTask(0, host::HostVec3{}), 0u);
    // Neither the occupied slot nor the null ped may get as far as the allocator.
    EXPECT_EQ(Allocated(), before);
}

TEST_F(PedTaskTest, ExpiredTasksEndAndGoneTasksAreDropped) {
    // Five peds go through three sweeps of one list: one runs out of time, one is given another
    // task by the game, one gets reserved, one leaves and has its slot reused, and one has a
    // longer time to run.
    const int32_t expiring = Spawn();
    const int32_t replaced = Spawn();
    const int32_t reserved = Spawn();
    const int32_t departed = Spawn();
    const int32_t lasting = Spawn();
    for (int32_t ped : {expiring, replaced, reserved, departed}) ASSERT_TRUE(GivePedTimedTask(sim::PedAddress(ped)));
    ASSERT_TRUE(MakePedFleeFrom(sim::PedAddress(lasting), sim::PedAddress(0)));
    const host::HostAddress gameTask = sim::GiveGameTask(replaced, 3, 1201);
    PedIn(reserved).hostReserved = true;
    sim::RemovePed(departed);
    ASSERT_EQ(sim::SpawnAmbientPed(kModel, 4, 0, 0, 1), departed);  // same model, new generation
    // The newcomer's slot 3 is filled too, so a sweep that compared only index and model would end
    // a task that belongs to the game.
    const host::HostAddress newcomerTask = sim::GiveGameTask(departed, 3, 1201);
    const host::HostAddress expiringTask = TaskInSlot3(expiring);
    const host::HostAddress lastingTask = TaskInSlot3(lasting);

    // One tick short of the 4000 ms. The expiring task must stay, but the entries that no longer
    // fit are dealt with in this sweep, not at their expiry.
    sim::AdvanceTicks(3999);
    StopExpiredPedTasks(host::HostPedPool(), false);
    EXPECT_EQ(TaskInSlot3(expiring), expiringTask);
    EXPECT_EQ(TaskInSlot3(replaced), gameTask);
    EXPECT_EQ(TaskInSlot3(reserved), 0u) << "a ped the game reserved is let go before its expiry";
    EXPECT_EQ(TaskInSlot3(departed), newcomerTask);
    ASSERT_EQ(trackedPedTasks.size(), 2u);
    // The three middle entries of the five are gone, and the two left keep their order.
    EXPECT_EQ(trackedPedTasks[0].poolIndex, expiring);
    EXPECT_EQ(trackedPedTasks[1].poolIndex, lasting);

    // The expiry tick itself already counts as expired: at 3999 ms the task was kept, at 4000 ms
    // it ends.
    sim::AdvanceTicks(1);
    StopExpiredPedTasks(host::HostPedPool(), false);
    EXPECT_EQ(TaskInSlot3(expiring), 0u);
    // Emptying the slot has to dispose of the task object as well, not just detach it.
    EXPECT_TRUE(TaskObject(expiringTask).disposed);
    EXPECT_EQ(TaskInSlot3(lasting), lastingTask);
    ASSERT_EQ(trackedPedTasks.size(), 1u);

    // Force ends the flee task now, 11000 ms before its own expiry.
    StopExpiredPedTasks(host::HostPedPool(), true);
    EXPECT_EQ(TaskInSlot3(lasting), 0u);
    EXPECT_TRUE(trackedPedTasks.empty());
}

TEST_F(PedTaskTest, UnusablePoolDropsEntriesWithoutTouchingPeds) {
    const int32_t ped = Spawn();
    ASSERT_TRUE(GivePedTimedTask(sim::PedAddress(ped)));
    const host::HostAddress task = TaskInSlot3(ped);
    G().pedPoolPresent = false;
    // Force asks for all tasks to end, but without a pool no ped can be checked. The entry is
    // forgotten and the task stays in its slot.
    StopExpiredPedTasks(host::HostPedPool(), true);
    EXPECT_TRUE(trackedPedTasks.empty());
    EXPECT_EQ(TaskInSlot3(ped), task);
}

TEST_F(PedTaskTest, TakersClearOnlyTheExactTask) {
    const int32_t ped = Spawn();
    PedTaskRef ref{RefOf(ped), GivePedGoToPointTask(sim::PedAddress(ped), host::HostVec3{1, 1, 1})};
    ASSERT_NE(ref.task, 0u);
    const host::HostPool pool = host::HostPedPool();
    // Three near misses: the address one task object further on, a wrong model, and a null task.
    // None may empty the slot; only the full match further down does.
    StopPedTaskIfCurrent(pool, ped, ref.ped.generation, ref.ped.modelId, ref.task + sim::kTaskObjectStride);
    StopPedTaskIfCurrent(pool, ped, ref.ped.generation, kModel + 1, ref.task);
    StopPedTaskIfCurrent(pool, ped, ref.ped.generation, ref.ped.modelId, 0);
    EXPECT_EQ(TaskInSlot3(ped), ref.task);
    StopPedTaskIfCurrent(pool, ped, ref.ped.generation, ref.ped.modelId, ref.task);
    EXPECT_EQ(TaskInSlot3(ped), 0u);

    // The game gave the ped another task: aborting forgets ours and leaves it.
    ref.task = GivePedGoToPointTask(sim::PedAddress(ped), host::HostVec3{2, 2, 2});
    const host::HostAddress gameTask = sim::GiveGameTask(ped, 3, 1201);
    // The stored address is cleared even though the slot holds something else, so the reference
    // names no task afterwards.
    AbortPedTaskRef(ref);
    EXPECT_EQ(ref.task, 0u);
    EXPECT_EQ(TaskInSlot3(ped), gameTask);

    sim::RemovePed(ped);
    ASSERT_EQ(sim::SpawnAmbientPed(kModel, 4, 0, 0, 1), ped);
    const host::HostAddress newcomer = sim::GiveGameTask(ped, 3, 1201);
    // Joins the former ped's identity to the newcomer's real task. Index, model and task address
    // all match the slot, so the generation is all that protects the newcomer.
    PedTaskRef stale{ref.ped, newcomer};
    AbortPedTaskRef(stale);
    EXPECT_EQ(TaskInSlot3(ped), newcomer) << "a reference to the slot's former ped touches nothing";
    EXPECT_EQ(stale.task, 0u);
}

TEST_F(PedTaskTest, LiveTrackedAttack) {
    const int32_t attacker = Spawn();
    const int32_t runner = Spawn();
    ASSERT_TRUE(MakePedAttack(sim::PedAddress(attacker), sim::PedAddress(0), true));
    ASSERT_TRUE(MakePedFleeFrom(sim::PedAddress(runner), sim::PedAddress(0)));
    const host::HostPool pool = host::HostPedPool();
    const PedRef a = RefOf(attacker);
    const PedRef r = RefOf(runner);
    EXPECT_TRUE(HasLiveTrackedTask(pool, a.poolIndex, a.generation, a.modelId));
    // The runner has a live flee entry and still gets false, because only attacks count here,
    // whatever the function's name suggests.
    EXPECT_FALSE(HasLiveTrackedTask(pool, r.poolIndex, r.generation, r.modelId));
    EXPECT_FALSE(HasLiveTrackedTask(pool, a.poolIndex, a.generation + 1, a.modelId));
    // An attack lasts 15000 ms: still live at 14999 and over at 15000, although no sweep has
    // removed its entry by then.
    sim::AdvanceTicks(14999);
    EXPECT_TRUE(HasLiveTrackedTask(pool, a.poolIndex, a.generation, a.modelId));
    sim::AdvanceTicks(1);
    EXPECT_FALSE(HasLiveTrackedTask(pool, a.poolIndex, a.generation, a.modelId));

    const int32_t other = Spawn();
    ASSERT_TRUE(MakePedAttack(sim::PedAddress(other), sim::PedAddress(0), true));
    // The entry is still listed and has not expired, but the slot now holds the game's task. The
    // answer must therefore depend on the slot as well as on the list.
    sim::GiveGameTask(other, 3, 1201);
    const PedRef o = RefOf(other);
    EXPECT_FALSE(HasLiveTrackedTask(pool, o.poolIndex, o.generation, o.modelId));
}

TEST_F(PedTaskTest, AttendKeepsThePedAndGivesSixSecondsOfGrace) {
    const int32_t ped = Spawn();
    const host::HostAddress address = sim::PedAddress(ped);
    host::HostAddress task = 0;
    // 0 means that no failure is being timed. This value and the task address belong to the
    // caller, and each call may update them.
    uint32_t firstFailure = 0;
    // Nothing remembered and nothing in the slot count as a match.
    ASSERT_TRUE(EnsurePedAttendsPlayer(address, task, firstFailure, 30000));
    EXPECT_EQ(task, 0u);
    EXPECT_EQ(Allocated(), 0u);

    // The caller's event gives the first attend task itself.
    task = host::HostNewAttendTask(30000);
    host::HostSetPedTask(host::HostPedTaskManager(address), task, 3);
    const size_t before = Allocated();
    EXPECT_TRUE(EnsurePedAttendsPlayer(address, task, firstFailure, 30000));
    EXPECT_EQ(Allocated(), before) << "a task still in its slot is kept";

    // The game takes the ped over: grace from the first failure.
    const host::HostAddress gameTask = sim::GiveGameTask(ped, 3, 1201);
    // Moves the clock on, so that the recorded time is shown to be that of the failed call and not
    // that of the game's takeover.
    sim::AdvanceTicks(100);
    const uint32_t failedAt = Now();
    EXPECT_TRUE(EnsurePedAttendsPlayer(address, task, firstFailure, 30000));
    EXPECT_EQ(firstFailure, failedAt);
    // The grace lasts 6000 ms from the first failed call. With a failure at tick T the answer is
    // true up to T + 5999 and false at T + 6000, and failures in between must not move the start.
    sim::AdvanceTicks(5999);
    EXPECT_TRUE(EnsurePedAttendsPlayer(address, task, firstFailure, 30000));
    EXPECT_EQ(firstFailure, failedAt);
    sim::AdvanceTicks(1);
    EXPECT_FALSE(EnsurePedAttendsPlayer(address, task, firstFailure, 30000));
    EXPECT_EQ(TaskInSlot3(ped), gameTask);

    // The slot empties again: the task is rebuilt and the timer cleared.
    host::HostSetPedTask(host::HostPedTaskManager(address), 0, 3);
    // Kept to show that the caller's variable is changed to the address of the rebuilt task.
    const host::HostAddress old = task;
    EXPECT_TRUE(EnsurePedAttendsPlayer(address, task, firstFailure, 30000));
    EXPECT_EQ(firstFailure, 0u);
    EXPECT_NE(task, old);
    EXPECT_EQ(TaskInSlot3(ped), task);
    EXPECT_EQ(TaskObject(task).kind, sim::TaskKind::Attend);
    EXPECT_EQ(TaskObject(task).argument, 30000);

    // Out of task memory with an empty slot: a failure like any other.
    host::HostSetPedTask(host::HostPedTaskManager(address), 0, 3);
    // The success above cleared the failure time, so this failed build starts a new grace period
    // at the current tick and the answer is still true.
    G().taskAllocationsLeft = 0;
    EXPECT_TRUE(EnsurePedAttendsPlayer(address, task, firstFailure, 30000));
    EXPECT_EQ(firstFailure, Now());

    // No task manager: false at once, the failure time left as it was.
    PedIn(ped).hasIntelligence = false;
    EXPECT_FALSE(EnsurePedAttendsPlayer(address, task, firstFailure, 30000));
    // No tick has passed since the failed build, so an unchanged failure time still equals the
    // current tick.
    EXPECT_EQ(firstFailure, Now());
}

TEST_F(PedTaskTest, UnavailablePedIsNotKeptEvenWithItsTask) {
    const int32_t ped = Spawn();
    host::HostAddress task = host::HostNewAttendTask(30000);
    host::HostSetPedTask(host::HostPedTaskManager(sim::PedAddress(ped)), task, 3);
    uint32_t firstFailure = 0;
    ASSERT_TRUE(EnsurePedAttendsPlayer(sim::PedAddress(ped), task, firstFailure, 30000));
    // The ped keeps the right task in slot 3, yet being the conversation partner counts as a
    // failure. The answer stays true only because the grace period has just begun.
    G().conversationActive = true;
    G().conversationPartner = ped;
    EXPECT_TRUE(EnsurePedAttendsPlayer(sim::PedAddress(ped), task, firstFailure, 30000));
    EXPECT_EQ(firstFailure, Now());
}

TEST_F(PedTaskTest, GesturesShareTheEightEntryList) {
    std::vector<int32_t> peds;
    // Eight of these fill the list; the ninth is there to be refused.
    for (int i = 0; i < 9; ++i) peds.push_back(Spawn());
    const host::HostPool pool = host::HostPedPool();
    for (int i = 0; i < 8; ++i) {
        const PedRef ref = RefOf(peds[static_cast<size_t>(i)]);
        // The first ped gets 135 and the others 12, so reading another ped's task would show in
        // the argument check below.
        GivePedSecondaryTask(pool, ref.poolIndex, ref.generation, ref.modelId, i == 0 ? 135 : 12);
    }
    ASSERT_EQ(eatTasks.size(), 8u);
    const host::HostAddress first = PedIn(peds[0]).secondaryTasks[4];
    ASSERT_NE(first, 0u);
    EXPECT_EQ(TaskObject(first).kind, sim::TaskKind::Gesture);
    EXPECT_EQ(TaskObject(first).argument, 135);
    EXPECT_EQ(eatTasks[0].task, first);
    EXPECT_EQ(eatTasks[0].ped.poolIndex, peds[0]);
    // Gestures are tracked for 1300 ms: one given at tick 1000 runs until 2300.
    EXPECT_EQ(eatTasks[0].expiryTick, Now() + 1300);
    EXPECT_TRUE(IsEatTaskListFull());

    const size_t before = Allocated();
    const PedRef ninth = RefOf(peds[8]);
    // A full list has to stop the giver before it builds anything, since a gesture without an
    // entry would be out of reach of StopEatTasks.
    GivePedSecondaryTask(pool, ninth.poolIndex, ninth.generation, ninth.modelId, 12);
    EXPECT_EQ(eatTasks.size(), 8u);
    EXPECT_EQ(Allocated(), before);
    EXPECT_EQ(PedIn(peds[8]).secondaryTasks[4], 0u);
}

TEST_F(PedTaskTest, SecondaryTasksEndAfterTheirTimeOrAtOnceWithForce) {
    std::vector<int32_t> peds;
    // Peds 0 and 3 keep their gestures to the end, ped 1 leaves the pool, and ped 2 is given a
    // task by the game in the same secondary slot.
    for (int i = 0; i < 4; ++i) peds.push_back(Spawn());
    const host::HostPool pool = host::HostPedPool();
    for (int32_t ped : peds) {
        const PedRef ref = RefOf(ped);
        GivePedSecondaryTask(pool, ref.poolIndex, ref.generation, ref.modelId, 12);
    }
    ASSERT_EQ(eatTasks.size(), 4u);
    const host::HostAddress kept = PedIn(peds[3]).secondaryTasks[4];
    sim::RemovePed(peds[1]);                                                         // gone: dropped
    const host::HostAddress theGames = sim::GiveGameSecondaryTask(peds[2], 4, 700);  // replaced: dropped, left alone

    sim::AdvanceTicks(1299);
    StopEatTasks(pool, false);
    // The entries of peds 1 and 2 are dropped before their time is up, which moves ped 3 to index
    // 1 of the list.
    ASSERT_EQ(eatTasks.size(), 2u);
    EXPECT_EQ(eatTasks[1].task, kept);
    EXPECT_EQ(PedIn(peds[2]).secondaryTasks[4], theGames);
    EXPECT_EQ(TaskObject(kept).animationFlags, 0x19);  // let go while it still runs

    sim::AdvanceTicks(1);  // 1300 ms: both end
    StopEatTasks(pool, false);
    EXPECT_TRUE(eatTasks.empty());
    EXPECT_EQ(PedIn(peds[0]).secondaryTasks[4], 0u);
    EXPECT_EQ(PedIn(peds[3]).secondaryTasks[4], 0u);

    const PedRef again = RefOf(peds[0]);
    GivePedSecondaryTask(pool, again.poolIndex, again.generation, again.modelId, 12);
    ASSERT_EQ(eatTasks.size(), 1u);
    // No tick has passed since the gesture was given, so it is force alone that ends it.
    StopEatTasks(pool, true);
    EXPECT_TRUE(eatTasks.empty());
    EXPECT_EQ(PedIn(peds[0]).secondaryTasks[4], 0u);
}

TEST_F(PedTaskTest, GestureRefusals) {
    struct Case {
        const char* name;
        // May change the ped or the copy of its reference; a mismatch on either side has to lead
        // to a refusal.
        std::function<void(int32_t, PedRef&)> setup;
    };
    const Case cases[] = {
        {"stale generation", [](int32_t, PedRef& r) { r.generation ^= 1; }},
        {"other model", [](int32_t, PedRef& r) { r.modelId = kModel + 1; }},
        {"index past the pool", [](int32_t, PedRef& r) { r.poolIndex = sim::kPedPoolSize + 5; }},
        {"no model instance", [](int32_t p, PedRef&) { PedIn(p).modelInstance = false; }},
        {"no task manager", [](int32_t p, PedRef&) { PedIn(p).hasIntelligence = false; }},
        {"secondary slot 4 taken", [](int32_t p, PedRef&) { sim::GiveGameSecondaryTask(p, 4, 700); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t ped = Spawn();
        PedRef ref = RefOf(ped);
        c.setup(ped, ref);
        const size_t before = Allocated();
        // This giver returns nothing, so a refusal shows only in the unchanged task count and the
        // empty list.
        GivePedSecondaryTask(host::HostPedPool(), ref.poolIndex, ref.generation, ref.modelId, 12);
        EXPECT_EQ(Allocated(), before);
        EXPECT_TRUE(eatTasks.empty());
        EXPECT_EQ(G().strayReads, 0u);
        sim::RemovePed(ped);
    }
}

}  // namespace
