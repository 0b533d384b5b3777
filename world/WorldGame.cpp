/*
 * Holds the process-wide game and ground links, and the default answers that need the object
 * database, the model manager or the motion table. Both pointers start at the quiet objects
 * defined here. The setters swap in another object or, given null, return to these, which lets the
 * inline getters dereference without a check. Only the pointer is kept, so an installed object
 * must outlive its installation.
 */
#include "world/WorldGame.h"

#include "common/renderer/WorldSprite.h"
#include "models/ModelDataManager.h"
#include "models/MotionTable.h"
#include "models/StaticModel.h"
#include "world/GameThing.h"
#include "world/MotionTableAnimator.h"
#include "world/ObjectDatabase.h"

namespace {

WorldGame gQuietGame;
WorldGround gFlatGround;

} // namespace

namespace world_links {

WorldGame* gGame = &gQuietGame;
const WorldGround* gGround = &gFlatGround;
ObjectVisualSettings gVisualSettings;

} // namespace world_links

void WorldGame::SendMessageToObject(GameThing* object, int id, intptr_t arg1, intptr_t arg2) {
    if (object)
        object->HandleMessage(id, arg1, arg2);
}

GameThing* WorldGame::SpawnObjectForArmy(const GameThing& templateObject, int32_t army,
                                         const Vector3& position) {
    ObjectDatabase* objects = GetObjects();
    if (!objects)
        return nullptr;
    GameThing* object = objects->CreateFromTemplate(&templateObject, position);
    // The owner is written after creation, so whatever CreateFromTemplate does on the way does not
    // yet see army.
    if (object)
        object->s.mPlayerId = army;
    return object;
}

std::unique_ptr<ObjectAnimator> WorldGame::CreateAnimator(const std::string& folder,
                                                          const std::string* levelNames,
                                                          int32_t levels, const String& motionSet) {
    return MakeMotionTableAnimator(GetMotionTable(), folder, levelNames, levels, motionSet);
}

Model* WorldGame::LoadStaticModel(const String& path) {
    ModelDataManager* models = GetModelDataManager();
    return models ? models->GetStaticModel(Filename(path)) : nullptr;
}

bool WorldGame::LoadSpriteFrame(WorldSprite& sprite, const String& path, const Vector3& size,
                                bool heightless) {
    (void)heightless; // only the collision radius ignores the height
    return sprite.Load(path, size, false);
}

void SetWorldGame(WorldGame* game) {
    world_links::gGame = game ? game : &gQuietGame;
}

void SetWorldGround(const WorldGround* ground) {
    world_links::gGround = ground ? ground : &gFlatGround;
}

bool WorldGround::IsSquareVisible(const Vector3& centre, float r) const {
    return IsAnyPointVisible(SquarePoints(centre, r));
}

bool WorldGround::IsLegOpenFor(const Vector3& from, const Vector3& to, float walkerRadius) const {
    constexpr float kStep = 4.0f; // well under the narrowest margin a building keeps
    // A leg of 10 gives ceil(10 / 4) = 3 steps, looked at 1/3, 2/3 and the end. The start's own
    // openness is passed in, and the predicate accepts each closed point, so a leg that starts
    // closed fails only if it reaches open ground and then closes again.
    return KeepsToOpenGround(from, IsOpenFor(from, walkerRadius), to, walkerRadius, kStep,
                             [](const Vector3&) { return true; });
}
