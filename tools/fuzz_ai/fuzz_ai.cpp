// Feeds arbitrary bytes to the readers of controller records, task records and creature state
// records: every outcome must be a clean refusal or a record that writes back.

#include "ai/SlaveCreatureAI.h"
#include "foundation/Buffer.h"
#include "tools/fuzz_ai/FuzzProjectile.h"
#include "units/Creature.h"
#include "world/ObjectMessages.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (RegisterControllers(), true);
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
    switch (data[0] % 3) {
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
    default: {
        Creature creature;
        creature.HandleMessage(data[0] & 4 ? MsgReadState : MsgReadNetworkState,
                               reinterpret_cast<intptr_t>(&buffer), 0);
        break;
    }
    }
    return 0;
}
