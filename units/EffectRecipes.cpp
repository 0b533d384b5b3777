/*
 * Holds the steps that effects share: scaling counts by the detail setting, choosing texture
 * files, setting up sprites and fountains, and removing finished objects. The detail factor and
 * gore switch are globals that callers read at the moment of use, so a change affects only what is
 * computed afterwards.
 */
#include "units/EffectRecipes.h"

#include "common/renderer/AnimatedSprite.h"
#include "common/renderer/ParticleFountain.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"

#include <cmath>
#include <cstring>

float EffectsDetailFactor = 1.0f;
uint8_t ExtraGoreEnabled = 0;

int32_t DetailCount(float count) {
    // At detail 0.3 a count of 5 becomes 1.5 and then 1; at 0.1 it becomes 0, so small counts can
    // vanish entirely.
    const float scaled = EffectsDetailFactor * count;
    return scaled > 0.0f ? int32_t(scaled) : 0;
}

float DetailScaled(float value) {
    return EffectsDetailFactor * value;
}

String EffectTextureName(const char* name) {
    String file(name);
    if (std::strchr(name, '.'))
        return file;
    file += GetObjectVisualSettings().alphaTextures ? ".tga" : ".bmp";
    return file;
}

bool LoadEffectSprite(AnimatedSprite& sprite, const char* texture, float size, float seconds,
                      int32_t columns, int32_t rows) {
    const bool loaded =
        sprite.Load(EffectTextureName(texture), Vector3(size, size, size), false, 1, 1);
    // The grid is set even when loading failed, so the sprite's frame data is filled in either
    // way.
    sprite.SetFrameGrid(seconds, columns, rows);
    return loaded;
}

const GameThing* GetEffectViewer() {
    return GetWorldGame().GetViewpoint();
}

Vector3 GetEffectViewerPosition() {
    const GameThing* viewer = GetEffectViewer();
    return viewer ? viewer->s.mPosition : Vector3::Zero();
}

void StartFountain(ParticleFountain& fountain, float speed, float spread, float lifetime,
                   float upAcceleration) {
    fountain.SetSpeedRange(speed, spread);
    // With zero the fountain keeps the acceleration it already has.
    if (upAcceleration != 0.0f)
        fountain.mAcceleration = Vector3(0.0f, 0.0f, upAcceleration);
    fountain.SetLifetime(lifetime);
    fountain.mContinuous = 1;
    // Comes last, so the first burst already uses the speed, acceleration and lifetime set above.
    fountain.EmitAll();
}

void DrawFacingViewer(AnimatedSprite& sprite, const Vector3& viewer, const Vector3& position) {
    sprite.Draw(viewer - position, position, -1);
}

void RemoveWorldObject(int32_t id) {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    // Id 0 and objects already gone are skipped, so asking twice is harmless.
    if (id == 0 || !objects || !objects->Find(id))
        return;
    WorldServerFront& server = GetServerFront();
    server.RemoveObject(server.GetLocalPlayer(), id);
}
