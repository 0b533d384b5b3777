/*
 * Sets up the three army kinds of creature and registers their makers with the object factory.
 * Strider and Floater differ from Creature here only by their type bit and the army flag. Crawler
 * also carries a mount: its name and orientation travel in the state messages, the visual messages
 * turn the name into a model, and Render draws that model after the body.
 */
#include "units/CreatureKinds.h"

#include "units/Projectile.h"

#include "foundation/Buffer.h"
#include "models/Model.h"
#include "world/BufferFields.h"
#include "world/ObjectFactory.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"

#include <istream>
#include <new>

Strider::Strider() {
    ObjectTypeBits |= type_bits::kStrider;
    mIsArmyKind = true;
}

Strider::Strider(const Strider& other) : Creature(other) {
    ObjectTypeBits |= type_bits::kStrider;
}

Floater::Floater() {
    ObjectTypeBits |= type_bits::kFloater;
    mIsArmyKind = true;
}

Floater::Floater(const Floater& other) : Creature(other) {
    ObjectTypeBits |= type_bits::kFloater;
}

const Vector3 Crawler::kMountOffset{5.0218f, -1.54382f, 6.22567f};

Crawler::Crawler() {
    ObjectTypeBits |= type_bits::kCrawler;
    mIsArmyKind = true;
}

// A copy keeps the mount's name; its orientation starts over and its model loads again.
Crawler::Crawler(const Crawler& other) : Creature(other), mMountModelName(other.mMountModelName) {
    ObjectTypeBits |= type_bits::kCrawler;
}

// The mount's fields are handled first and the message then goes on to Creature, so in a state
// buffer they lie ahead of the base's fields. Writing and reading must keep the same order: four
// floats, then the name.
int Crawler::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        if (arg1) {
            Buffer& buffer = *reinterpret_cast<Buffer*>(arg1);
            buffer.WriteF32(mMountOrientation.x), buffer.WriteF32(mMountOrientation.y);
            buffer.WriteF32(mMountOrientation.z), buffer.WriteF32(mMountOrientation.w);
            buffer.WriteText(mMountModelName);
        }
        break;
    case MsgReadNetworkState:
    case MsgReadState:
        if (arg1) {
            Buffer& buffer = *reinterpret_cast<Buffer*>(arg1);
            // Without a cursor there is nothing to read; the base still gets the message.
            if (!buffer.GetCursor())
                break;
            // The 16 bytes are the four floats of the orientation. ReadText checks the name
            // itself.
            if (!CheckRecordRoom(buffer, 16, "Crawler mount", s.mId))
                return 0;
            // Both values are read into locals first, so a record that breaks off leaves the
            // present mount untouched.
            Quat orientation;
            buffer.ReadF32(orientation.x), buffer.ReadF32(orientation.y);
            buffer.ReadF32(orientation.z), buffer.ReadF32(orientation.w);
            String name;
            if (!buffer.ReadText(name))
                return 0;
            mMountOrientation = orientation;
            mMountModelName = name;
        }
        break;
    case MsgRead:
        // In the stream record the order is reversed: the base reads its part first, then the
        // fixed-size name field follows. This case returns directly, as falling through would read
        // the base twice.
        if (!Creature::HandleMessage(id, arg1, arg2))
            return 0;
        return ReadNameField(*reinterpret_cast<std::istream*>(arg1), kMountRecordSize,
                             mMountModelName)
                   ? 1
                   : 0;
    case MsgInitVisuals:
    case MsgInitVisualsOnCreate:
    case MsgInitVisualsAfterLoad:
        LoadMountModel();
        break;
    default:
        break;
    }
    return Creature::HandleMessage(id, arg1, arg2);
}

void Crawler::LoadMountModel() {
    // The path is built in a copy, so that mMountModelName stays the name that is saved and sent.
    String path = mMountModelName;
    // A name whose model file is missing leaves the crawler without a mount, silently.
    mMountModel = MakeModelPath(path, -1) ? GetWorldGame().LoadStaticModel(path) : nullptr;
}

void Crawler::Render() {
    Creature::Render();
    if (!mMountModel || !mVisible)
        return;
    Vector3 offset;
    // The offset is given in the body's axes and turned with it, so the mount keeps its place on
    // the back.
    vs.mOrientation.Rotate(kMountOffset, offset);
    mMountModel->RenderAt(s.mPosition + offset, vs.mOrientation, Vector3(1.0f, 1.0f, 1.0f));
}

namespace {

template <typename T>
GameThing* Make() {
    // A failed allocation gives null instead of throwing.
    return new (std::nothrow) T();
}

} // namespace

void RegisterCreatureClasses() {
    RegisterProjectileClasses();
    SetClassMaker("Creature", Make<Creature>);
    SetClassMaker("Crawler", Make<Crawler>);
    SetClassMaker("Strider", Make<Strider>);
    SetClassMaker("Floater", Make<Floater>);
}
