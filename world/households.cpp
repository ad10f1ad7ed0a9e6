#include "world/households.h"

#include <sstream>

#include "runtime/host/game.h"

std::array<int8_t, kMaxPedModel + 1> femaleByModel = [] {
    std::array<int8_t, kMaxPedModel + 1> table{};
    table.fill(-1);
    return table;
}();

namespace {
bool IsFemaleLine(const std::string& pedType, std::string animationGroup) {
    if (pedType == "CIVFEMALE" || pedType == "PROSTITUTE") return true;
    for (char& c : animationGroup) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return animationGroup.find("woman") != std::string::npos || animationGroup == "female";
}
}  // namespace

void LoadPedGenderTable(const std::string* pedsIde) {
    if (pedsIde == nullptr) return;
    std::istringstream in(*pedsIde);
    for (std::string line; std::getline(in, line);) {
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        for (char& c : line) {
            if (c == ',') c = ' ';
        }
        std::istringstream fields(line);
        int64_t id = -1;
        std::string modelName, textures, pedType, behaviour, animationGroup;
        if (!(fields >> id >> modelName >> textures >> pedType >> behaviour >> animationGroup)) continue;
        // A negative id would index before the table: skipped like a too large one.
        if (id < 0 || id > kMaxPedModel) continue;
        femaleByModel[static_cast<size_t>(id)] = IsFemaleLine(pedType, animationGroup) ? 1 : 0;
    }
}

uint8_t FemaleForModel(int32_t model) {
    if (model >= 0 && model <= kMaxPedModel && femaleByModel[static_cast<size_t>(model)] >= 0) {
        return static_cast<uint8_t>(femaleByModel[static_cast<size_t>(model)]);
    }
    return host::HostIsFemaleModel(model) ? 1 : 0;
}

void ResetHouseholdsForNewProcess() { femaleByModel.fill(-1); }

FamilyView BuildFamilyView(const PersonRecord&) {
    // Will generate the person's name, age, job and relatives from its identity.
    return FamilyView{};
}

void EnsureHousehold(uint32_t) {
    // Will create the known person's missing relatives and file them in the spatial index.
}

void GenerateHousehold(World&, uint32_t) {
    // Will add the person's missing relatives and family links.
}

std::array<float, 3> PersonRoutinePosition(const PersonRecord&, uint32_t, uint64_t) {
    // Will give home, work or the evening spot by the hour.
    return {};
}
