#pragma once
// What every special effect and shot shares: the detail and gore switches the frame sets, the
// texture form (alpha ".tga" or colour-keyed ".bmp"), the sprite and fountain recipes and the
// viewer the effects turn to.

#include "common/math/Vector3.h"
#include "foundation/String.h"

#include <cstdint>

class AnimatedSprite;
class GameThing;
class ParticleFountain;

// How much of the effects to draw, 0.1 .. 1.0: (particle-detail setting + 1) x 0.1, set by the
// frame each frame. Counts are scaled by it and truncated, in f32 as the frame computes it.
extern float EffectsDetailFactor;
// The extra-gore display setting: more gib chunks and bounces.
extern uint8_t ExtraGoreEnabled;

// trunc(detail x count), computed in f32; never below 0.
int32_t DetailCount(float count);
float DetailScaled(float value);

// The texture file of an effect texture: the name with ".tga" while alpha textures are in use,
// else ".bmp". A name that already carries an extension is used as it is in both forms.
String EffectTextureName(const char* name);

// Loads the sprite with the texture at a cube of `size` and gives it its frame grid. False when
// the texture is missing (the sprite then draws nothing).
bool LoadEffectSprite(AnimatedSprite& sprite, const char* texture, float size, float seconds,
                      int32_t columns, int32_t rows);

// The local viewpoint the effects face; null when there is none (nothing is drawn then).
const GameThing* GetEffectViewer();
// The viewer's position, or the origin when there is none.
Vector3 GetEffectViewerPosition();

// The common tail of every fountain recipe: speed range, optional rising (positive) or falling
// (negative) acceleration along the up axis, lifetime, continuous emission, first burst.
void StartFountain(ParticleFountain& fountain, float speed, float spread, float lifetime,
                   float upAcceleration = 0.0f);

// Removes the object through the game server, for the local player, when it still exists.
void RemoveWorldObject(int32_t id);

// Draws a sprite at the position facing the viewer, in its own current frame.
void DrawFacingViewer(AnimatedSprite& sprite, const Vector3& viewer, const Vector3& position);
