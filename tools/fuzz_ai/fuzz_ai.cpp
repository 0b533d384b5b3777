// Feeds arbitrary bytes to the readers of controller records, task records, creature and
// building state records and production-state messages: every outcome must be a clean refusal
// or a record that writes back.

#include "ai/BuildingAI.h"
#include "ai/SlaveCreatureAI.h"
#include "foundation/Buffer.h"
#include "units/AnimaPlant.h"
#include "units/Creature.h"
#include "units/GunTower.h"
#include "units/HiveBld.h"
#include "units/Mine.h"
#include "world/ObjectMessages.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (RegisterControllers(), RegisterBuildings(), true);
    (void)registered;
    if (size == 0 || size > 60000)
        return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    Buffer buffer(bytes.data(), bytes.size());
    switch (data[0] % 5) {
    case 0: {
        SlaveCreatureAI controller(1);
        if (controller.Load(buffer)) {
            Buffer out(uint16_t(65535));
            controller.Save(out);
        }
        break;
    }
    case 1: {
        std::unique_ptr<Task> task = Task::Create(buffer);
        if (task) {
            Buffer out(uint16_t(65535));
            task->Save(out);
        }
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
