// Feeds arbitrary bytes to the readers of controller records, task records (every registered
// kind, with their sub-tasks), creature, shot and building state records and production-state
// messages: every outcome must be a clean refusal or a record that writes back, and controller
// and task records read once read again to the same bytes.

#include "ai/BuildingAI.h"
#include "ai/SlaveCreatureAI.h"
#include "foundation/Buffer.h"
#include "tools/fuzz_ai/FuzzProjectile.h"
#include "units/AnimaPlant.h"
#include "units/Creature.h"
#include "units/GunTower.h"
#include "units/HiveBld.h"
#include "units/Mine.h"
#include "world/ObjectMessages.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

template <typename T>
std::string Written(const T& thing) {
    Buffer out(uint16_t(65535));
    thing.Save(out);
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetOffset());
}

// A record written from what was read must read back and write the same bytes again.
void CheckStable(const std::string& record, bool (*reread)(Buffer&, std::string&)) {
    std::string copy = record;
    Buffer in(reinterpret_cast<uint8_t*>(copy.data()), copy.size());
    std::string again;
    if (!reread(in, again) || again != record)
        __builtin_trap();
}

bool RereadController(Buffer& in, std::string& out) {
    SlaveCreatureAI controller(1);
    if (!controller.Load(in))
        return false;
    out = Written(controller);
    return true;
}

bool RereadTask(Buffer& in, std::string& out) {
    std::unique_ptr<Task> task = Task::Create(in);
    if (!task)
        return false;
    out = Written(*task);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (RegisterControllers(), RegisterBuildings(), true);
    (void)registered;
    if (size == 0 || size > 60000)
        return 0;
    // The top sixteen choice bytes read a shot's state record.
    if (data[0] >= 0xF0) {
        FuzzProjectileState(data + 1, size - 1, data[0] & 1);
        return 0;
    }
    std::vector<uint8_t> bytes(data + 1, data + size);
    Buffer buffer(bytes.data(), bytes.size());
    switch (data[0] % 5) {
    case 0: {
        std::string record;
        if (RereadController(buffer, record))
            CheckStable(record, RereadController);
        break;
    }
    case 1: {
        std::string record;
        if (RereadTask(buffer, record))
            CheckStable(record, RereadTask);
        break;
    }
    case 3: {
        std::unique_ptr<Building> building;
        switch ((data[0] >> 3) % 6) {
        case 0:
            building = std::make_unique<Building>();
            break;
        case 1:
            building = std::make_unique<AnimaPlant>();
            break;
        case 2:
            building = std::make_unique<HiveBld>();
            break;
        case 3:
            building = std::make_unique<Mine>();
            break;
        case 4:
            building = std::make_unique<GunTower>();
            break;
        default:
            building = std::make_unique<StorageBldg>();
            break;
        }
        building->HandleMessage(data[0] & 4 ? MsgReadState : MsgReadNetworkState,
                                reinterpret_cast<intptr_t>(&buffer), 0);
        Buffer out(uint16_t(65535));
        building->HandleMessage(MsgWriteState, reinterpret_cast<intptr_t>(&out), 0);
        break;
    }
    case 4: {
        Building building;
        building.SetProductionState(buffer);
        ApplyProductionStateMessage(buffer);
        Buffer slots(bytes.data(), bytes.size());
        ApplyRuneSlotsMessage(slots);
        break;
    }
    default: {
        Creature creature;
        creature.HandleMessage(data[0] & 4 ? MsgReadState : MsgReadNetworkState,
                               reinterpret_cast<intptr_t>(&buffer), 0);
        break;
    }
    }
    return 0;
}
