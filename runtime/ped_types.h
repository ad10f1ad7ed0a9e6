// The game's ped types and weapon types as the plug-in reads them.
#pragma once

#include <cstdint>

// Ped types: below 4 the players; 4 and 5 civilians; 6 police; 7..16 the
// gangs (8 Grove) and 17 the dealers; 18 medics; 19 firemen; 20 criminals;
// 21 the homeless; 22 street workers; 23 special peds.
constexpr int32_t kFirstNonPlayerPedType = 4;
constexpr int32_t kPoliceType = 6;
constexpr int32_t kFirstGangType = 7;
constexpr int32_t kGroveType = 8;
constexpr int32_t kLastGangType = 17;       // the dealers count with the gangs
constexpr int32_t kLastRivalGangType = 16;  // the street gangs end before the dealers
constexpr int32_t kMedicType = 18;
constexpr int32_t kFiremanType = 19;
constexpr int32_t kCriminalType = 20;
constexpr int32_t kHomelessType = 21;
constexpr int32_t kStreetWorkerType = 22;
// The ped types a person of the World may have.
constexpr int32_t kFirstPersonPedType = kFirstNonPlayerPedType;
constexpr int32_t kLastPersonPedType = 23;

// Weapon types: 0 (fists) and 1 (brass knuckles) leave a ped unarmed; 2..46
// are weapons, 40..46 the gifts and gadgets that do not arm a ped.
constexpr int32_t kLastUnarmedWeapon = 1;
constexpr int32_t kFirstWeapon = 2;
constexpr int32_t kLastArmingWeapon = 39;
constexpr int32_t kLastWeapon = 46;
