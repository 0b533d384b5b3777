// The engineers' tasks join the task factory and the creature controller's order table here.

#include "ai/BuildObject.h"
#include "ai/SlaveCreatureAI.h"
#include "foundation/Debugger.h"

namespace {

template <typename T>
std::unique_ptr<Task> MakeKind() {
    return std::make_unique<T>();
}

std::unique_ptr<Task> MakeBuild(SlaveCreatureAI& ai, const Order& order) {
    if (!BuildObject::IsBuildableTemplate(order.mTargetId)) {
        gDebugger << "Build order for object " << ai.GetUnitId() << ": template " << order.mTargetId
                  << " is not a visible object; refused\n"
                  << std::flush;
        gDebugger.Flush();
        return nullptr;
    }
    return std::make_unique<BuildObject>(ai.GetUnitId(), order.mTargetId, order.mPoint);
}

} // namespace

void RegisterEconomyTasks() {
    Task::RegisterKind(Task::kBuildObject, MakeKind<BuildObject>);
    SlaveCreatureAI::RegisterOrderTask(order_kind::kBuild, MakeBuild);
}
