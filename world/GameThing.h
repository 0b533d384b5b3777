#pragma once
// The root of every object in the world: position, collision sphere, id, owner, lifetime, the
// state flags, the three names, the class bits and the script hooks. All talk with an object
// goes through HandleMessage (id, arg1, arg2); each class handles its own ids and passes the
// rest to its base, down to GameThing, which answers 0 for what it does not know.

#include "common/math/Vector3.h"
#include "foundation/String.h"
#include "world/CollisionFiling.h"
#include "world/FetchObject.h"
#include "world/ObjectList.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <new>

class Buffer;
class Debugger;

class GameThing {
public:
    // The state block: written and read as one unit by the state records, field by field.
    struct State {
        Vector3 mPosition = Vector3::Zero();
        int32_t mRsrcType = 0; // 0 none, 1-2 sprites, 3 static model, 4 animated model
        float mCollisionRadius = 0.0f;
        Vector3 mCollisionCenter = Vector3::Zero(); // offset from mPosition, object space
        int32_t mId = 0;
        float mDuration = 0.0f; // seconds left to live; 0 or less: until removed
        int32_t mPlayerId = 0;
        // The flags word.
        int32_t mCollisionType : 13 = 0;
        int32_t mbActive : 1 = -1; // reads -1 when set
        uint32_t mbTargetable : 1 = 0;
        uint32_t mbAvailable : 1 = 0;
    };
    static constexpr int kStateBlockSize = 60;
    static constexpr int kScenarioRecordSize = 92;
    static constexpr int kNameFieldSize = 32;
    static constexpr int kTriggerSlots = 8;
    static constexpr int kCollisionTypeMask = 0x1FFF;

    // Where a unit's collisions go when its controller has said (see mCollisionShortcut). A unit
    // that has one answers a collision with it and its script's handler alone
    // (VObject::AnswerCollisionByShortcut): a class may add nothing else to such a collision.
    struct CollisionShortcut {
        void (*take)(void* to, int32_t other) = nullptr; // null: through the controller
        void* to = nullptr;
    };

    GameThing();
    GameThing(const GameThing& other);
    GameThing& operator=(const GameThing&) = delete;
    virtual ~GameThing();

    // Objects are made in their own arena, each starting on a cache line (see GameThingArena).
    // The form without exceptions answers null when memory runs out.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block, std::size_t size) noexcept;

    // Slot 1: a new object of the same class made by its copy constructor.
    virtual GameThing* Clone() const;
    // Slot 2.
    virtual int HandleMessage(int id, intptr_t arg1, intptr_t arg2);
    virtual const Vector3* GetVelocity() const;
    virtual float GetMass() const { return 1e9f; } // immovable
    // No class answers these otherwise: final, every pair test and contact reads them without
    // a look into the object's table.
    virtual float GetCollisionRadius() const final { return s.mCollisionRadius; }
    virtual float GetSecondRadius() const { return s.mCollisionRadius; }
    virtual float GetCenterHeight() const final { return s.mCollisionCenter.z; }
    virtual void UpdateCollisionCenter() {
        mWorldCollisionCenter = s.mPosition + s.mCollisionCenter;
        NoteMoved();
    }
    virtual bool IsCollidable() const;
    virtual void SetVelocity(const Vector3&) {}
    virtual void SetPlayerId(int32_t player);
    // Asks for what the object's tick reads first, some ticks of other objects ahead of its own:
    // stage 0 comes one tick before, each stage above one tick earlier, so a stage may read
    // what the stage above it asked for. Changes nothing.
    static constexpr int kTickFetchStages = 3;
    virtual void FetchAheadOfTick(int stage) const { (void)stage; }
    // Whether the frame's second pass (every object's message after the collisions) can mean
    // anything to an object of the class. A class that answers it with nothing, whatever its
    // state, says no: the pass then goes past its objects. Asked once, as the object joins the
    // object database.
    virtual bool HearsSecondPass() const { return true; }

    void SetPosition(const Vector3& position) {
        s.mPosition = position;
        UpdateCollisionCenter();
    }
    void ResetTriggerIds();
    void SetTriggerId(int slot, int32_t handler);
    int32_t GetTriggerId(int slot) const;
    bool HasTriggerIds() const { return mTriggerIds != nullptr; }

    // Tells the collision detector that the object may have become collidable or stopped being
    // so (its collision type or what else IsCollidable weighs has changed), or has a new id.
    void NoteCollidabilityChanged();

    // Where the object's link in lists of the kind lies, for a walk that asks for it ahead.
    const void* GetListLinkAddress(ObjectListKind kind) const {
        return &mListLinks[static_cast<int>(kind)];
    }
    // Where the unit's collisions go, for a pass that asks for it ahead of its contacts.
    const CollisionShortcut& GetCollisionShortcut() const { return mCollisionShortcut; }
    // The lines of an object of the class (bit n: line n, the object starting on a line) that its
    // tick never reads: the names, and the links in the lists but the first (the colliders').
    static constexpr std::uint64_t TickColdLines();

    // The flags word as stored: collision type in bits 0-12, then active, targetable, available.
    uint32_t GetFlagsWord() const;
    void SetFlagsWord(uint32_t flags);

    State s;
    Vector3 mWorldCollisionCenter = Vector3::Zero(); // s.mPosition + offset; in the state block
    // Beside the position: the area queries sort what they find by class.
    uint32_t ObjectTypeBits = 0;
    // The collision detector's, beside the centre its searches read; not copied with the object.
    CollisionFiling mFiling;
    String mName;       // instance name (an instance's template name)
    String mParentName; // factory class name
    String mRsrcName;   // where the visuals come from
    uint32_t mTypeBits2 = 0;
    int32_t mScriptIndex = -1;

protected:
    // Tells the collision detectors that have filed the object or keep its world that it stands
    // somewhere new.
    void NoteMoved() {
        if (mFiling.owner || mFiling.tracker)
            RefileMoved();
    }
    // The pieces of the protocol that subclasses extend; each returns HandleMessage's result.
    int Tick(float elapsedSeconds);
    int ReadScenarioRecord(std::istream& file);
    void WriteNetworkRecord(Buffer& buffer) const;
    void ReadNetworkRecord(Buffer& buffer);
    void WriteSavedRecord(Buffer& buffer) const;
    void ReadSavedRecord(Buffer& buffer);
    void WriteStateBlock(Buffer& buffer) const;
    void ReadStateBlock(Buffer& buffer);
    void Dump(Debugger& log) const;

    // A unit's controller may leave here where the unit's collisions end up, so that its
    // handler hands each straight on without a call into the controller: thousands of
    // collisions a frame, each a cache miss on a controller out in memory. Beside the trigger
    // ids, which the handling of every collision reads. Not copied.
    CollisionShortcut mCollisionShortcut;

private:
    void RefileMoved();

    friend class ObjectList;
    friend class ObjectIdHash;

    std::unique_ptr<int32_t[]> mTriggerIds; // 8 handlers, -1 = none; made on first use
    // Owned by the object database: the object's place in its lists and its hash chain.
    ObjectListLink mListLinks[kObjectListKinds];
    GameThing* mHashNext = nullptr;
    int32_t mHashBucket = 0;
    std::size_t mOldestFirstSlot = 0; // the object's place in the id hash's array of all objects
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr std::uint64_t GameThing::TickColdLines() {
    return LinesWithin(offsetof(GameThing, mName), offsetof(GameThing, mTypeBits2)) |
           LinesWithin(offsetof(GameThing, mListLinks) + sizeof(ObjectListLink),
                       offsetof(GameThing, mHashNext));
}
#pragma GCC diagnostic pop

// Reads a 32-byte sound name; an empty one succeeds and leaves `out` alone, another becomes
// the name with ".wav". False on a short read.
bool ReadSoundFileName(std::istream& file, String& out);
// Reads up to 32 bytes of name into a new block returned in `out` (null on failure). At least
// one byte must come; the block is always terminated.
bool ReadFixedName(std::istream& file, std::unique_ptr<char[]>& out);
// A little-endian f32, and three of them; false on a short read.
bool ReadRecordF32(std::istream& file, float& value);
bool ReadRecordVector(std::istream& file, Vector3& value);
// Reads a fixed name field of `size` bytes, terminated within the field; false when not one
// byte of it can be read.
bool ReadNameField(std::istream& file, int size, String& out);
