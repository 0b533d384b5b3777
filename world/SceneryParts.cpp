/*
 * Gives the scenery classes their access to the current world's objects and to the sound service,
 * both looked up afresh on each call. Effects are made by SpawnEffect from templates; a caller
 * that keeps the new object's id can later find it with FindWorldObject or drop it with
 * RemoveWorldEffect.
 */
#include "world/SceneryParts.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"
#include "world/WorldSound.h"

bool ReadSoundSpec(std::istream& file, uint16_t& id) {
    String spec;
    if (!ReadNameField(file, GameThing::kNameFieldSize, spec))
        return false;
    id = spec.GetText()[0] ? GetWorldSound().RegisterSound(spec.GetText()) : 0;
    return true;
}

void ReadSoundName(Buffer& buffer, uint16_t& id) {
    String name;
    // A name that cannot be read leaves the id unchanged, whereas an empty one sets it to 0.
    if (!buffer.ReadText(name))
        return;
    id = name.GetText()[0] ? GetWorldSound().RegisterSound(name.GetText()) : 0;
}

GameThing* FindWorldObject(uint32_t id) {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    return id != 0 && objects ? objects->Find(int32_t(id)) : nullptr;
}

const GameThing* FindNamedTemplate(const String& name, const char* user) {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    if (!objects || name.GetText()[0] == '\0')
        return nullptr;
    const GameThing* found = objects->FindTemplate(name);
    if (!found) {
        gDebugger << user << ": no template " << name.GetText() << '\n' << std::flush;
        gDebugger.Flush();
    }
    return found;
}

GameThing* SpawnEffect(const char* templateName, const Vector3& position) {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    if (!objects)
        return nullptr;
    const GameThing* effect = objects->FindTemplate(String(templateName));
    // A template that bears the name but lacks the kSpecialFx bit is refused just like a missing
    // one.
    if (!effect || !(effect->mTypeBits2 & type_bits::kSpecialFx)) {
        gDebugger << "No effect template " << templateName << '\n' << std::flush;
        gDebugger.Flush();
        return nullptr;
    }
    return objects->CreateFromTemplate(effect, position);
}

void RemoveWorldEffect(uint32_t& id) {
    if (id == 0)
        return;
    if (FindWorldObject(id)) {
        WorldServerFront& server = GetServerFront();
        server.RemoveObject(server.GetLocalPlayer(), int32_t(id));
    }
    // The id is cleared even when the object had already gone, so a second call does nothing.
    id = 0;
}
