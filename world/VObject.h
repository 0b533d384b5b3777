#pragma once
// The visible, destructible object: a visual, an orientation on the ground, hit points with
// resistances per damage type, effect countdowns and animation control. Scenery, effects and
// everything that moves derive from it. Loading and drawing the visual is in VObjectVisuals.cpp,
// the animation in VObjectAnimation.cpp.

#include "common/math/Boundbox.h"
#include "common/math/Quat.h"
#include "models/MotionClock.h"
#include "world/FetchObject.h"
#include "world/GameThing.h"
#include "world/ObjectAnimator.h"
#include "world/ObjectTypeBits.h"

#include <array>
#include <cstring>
#include <memory>

class Model;
class ShadowSprite;
class TerrainDecal;
class WorldSprite;

// The highlight of a lit animated model, in the order of precedence.
enum class HighlightState : int32_t {
    Default = 0,
    Selected = 1,
    Immobile = 2,
    Terrifying = 3,
    Cloaked = 4,
    Terrified = 5,
    Traitor = 6,
    Stale = 7, // forces a relight at the next draw
};

class VObject : public GameThing {
public:
    static constexpr int kScenarioPartSize = 296;
    static constexpr int kStateBlockSize = 104;
    static constexpr int kDamageTypes = 11;
    // Damage types run 0..11; the last has no resistance byte.
    static constexpr int kUnresistedDamageType = kDamageTypes;
    static constexpr int kModelSlots = 5;
    static constexpr int kLodDistances = 3;
    static constexpr float kFrameSeconds = 0.028571429f; // 35 frames a second
    static constexpr int32_t kNoHitPoints = -57;         // ignores damage until given some
    // Placement bits.
    static constexpr uint32_t kFollowTerrain = 0x1;
    static constexpr uint32_t kOrientToTerrain = 0x2;
    static constexpr uint32_t kFloatOnWater = 0x4;
    static constexpr uint32_t kSelectable = 0x8;

    struct State {
        // First, where it lies on one line of the object: a contact reads it with the offset
        // memo's, and the collision pass asks for it ahead as one line.
        Quat mOrientation;
        float mHeading = 0.0f;
        Vector3 mScale{1.0f, 1.0f, 1.0f};
        Vector3 mBBoxScale{1.0f, 1.0f, 1.0f};
        int32_t mTotalHitPoints = 0;
        int32_t mNumRsrc = 0;
        int32_t mCurHitPoints = kNoHitPoints;
        int32_t mSpare = 0; // the subclasses' word
        float mHeightOffset = 0.0f;
        int32_t mVisualsReady = 0; // never copied
        uint32_t mPlacement = 0;
        int32_t mKillClass = 0; // 1: counts as a structure
        std::array<uint8_t, kDamageTypes> mResistance{};
        int32_t mParam = 0;
        float mLodDistance[kLodDistances] = {};
    };

    VObject();
    VObject(const VObject& other);
    ~VObject() override;

    GameThing* Clone() const override { return new VObject(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    // Final: a mover's tick places the centre itself by an offset it has just read.
    void UpdateCollisionCenter() final { PlaceCollisionCenter(CollisionOffset()); }
    // SetPosition, the centre placed without a look into the object's table: a contact's push.
    void SetPlace(const Vector3& position) {
        s.mPosition = position;
        UpdateCollisionCenter();
    }
    // Final: the collision detector's filing weighs a visible object's without a call.
    bool IsCollidable() const final {
        return (s.mCollisionType & collision_bits::kCollidable) != 0 && !(mSpookyTime > 0.0f);
    }
    // A collision of a unit whose controller has said where its collisions go: handed on there,
    // then to the script's collision handler, which is all a class makes of it (see
    // CollisionShortcut). The collision pass answers each contact's so, without the message.
    int AnswerCollisionByShortcut(intptr_t other) {
        mCollisionShortcut.take(mCollisionShortcut.to, int32_t(other));
        return AnswerCollision(other);
    }
    // GameThing's, and the names of the icon, the motion set and the remains.
    static constexpr std::uint64_t TickColdLines();

    virtual void OrientToUp(const Vector3& up);
    virtual void OrientToTerrain();
    virtual void AdvanceAnimation(float seconds) { mAnimClock += seconds; }
    virtual void SetHeading(float radians);
    virtual bool IsFacing(const Vector3& point, float tolerance) const;
    virtual int GetIntAttribute() const { return 0; }
    virtual float GetRequiredAnima(int index) const { return (void)index, 0.0f; }
    virtual float GetFloatAttribute() const { return 1.0f; }
    // A fountain's state; objects of other kinds have none (0).
    static constexpr int32_t kDormantFountain = 1;
    virtual int32_t GetFountainState() const { return 0; }
    virtual void Render();
    virtual void DrawShadow();

    void SetInvulnerableTime(float seconds) { mInvulnerableTime = seconds; }
    void SetSpookyTime(float seconds) {
        mSpookyTime = seconds;
        NoteCollidabilityChanged();
    }
    void SetCloakTime(float seconds) { mCloakTime = seconds; }
    void SetImmobileTime(float seconds) { mImmobileTime = seconds; }
    void ScaleResistances(float factor);
    void TakeDamage(int32_t value, int32_t attackerId);
    bool IsVisibleToLocalPlayer() const;
    const String& GetDisplayName() const { return mDisplayName; }
    void SetDisplayName(const String& name) { mDisplayName = name; }

    // Animation.
    bool SetAnimation(int32_t n, bool interruptible, bool loop);
    int32_t GetAnimationLastFrame(int32_t n) const;
    void PlayIdleAnimation();
    void PlayHurtAnimation() { SetAnimation(6, false, true); }
    bool HasIdleAnimation() const { return mHasMotion4 || mHasMotion5; }
    // Takes the animated model over (normally made by the visuals' set-up).
    void SetAnimator(std::unique_ptr<ObjectAnimator> animator);
    ObjectAnimator* GetAnimator() const { return Animator(); }
    bool HasAnimator() const { return mAnimator != nullptr; }
    // Asks for the animator's first lines ahead of a tick that reads them: one that poses an
    // object in view (as it was the last tick), or runs a motion whose clock the model keeps.
    // Out of view, with the clock lent, the tick leaves the animator alone.
    [[gnu::always_inline]] void FetchAnimatorAhead() const {
        if (TickUsesAnimator())
            FetchObjectHead(mAnimator.get());
    }
    // The same tick's model, asked for once the animator's lines have come.
    [[gnu::always_inline]] void FetchAnimatedModelAhead() const {
        if (TickUsesAnimator())
            mAnimator->FetchModelAhead();
    }

    // Visuals.
    void InitVisuals();
    bool MakeModelPath(String& name, int index) const;
    bool BuildTextureFileName(String& name, int index) const;
    bool BuildBitmapFileName(String& name, int index) const;
    int SelectLevel() const;
    Model* GetDrawModel() const;
    void UpdateBounds();
    void SetScale(const Vector3& scale);
    void CreateShadow();
    HighlightState GetHighlightState() const;
    // How many model slots the resource count fills: 0..5.
    int GetModelCount() const;
    void SetModel(int slot, Model* model);

    State vs; // the visible state, beside GameThing's s
    String mIconName;
    String mMotionSetName;
    String mRemainsName;
    String mDisplayName;
    float mCloakTime = -1.0f; // in force while 0 or more
    float mInvulnerableTime = -1.0f;
    float mSpookyTime = -1.0f;
    float mImmobileTime = -1.0f;
    float mDrownTime = 0.0f;
    uint8_t mGroupNumber = 0;

    Boundbox mBounds{Vector3::Zero(), Vector3::Zero()};
    uint8_t mVisible = 0;
    String mShadowName;
    int32_t mShadowMode = 0; // 0 none, 1 blob sprite, 2 terrain decal
    float mShadowScale = 1.0f;
    int32_t mLightMode = 0; // 0..3; 1 lit once in white, 2 highlight states

    // The animation state.
    int32_t mAnimation = 0;
    int32_t mLastFrame = 0;
    int32_t mFrame = 0;
    float mAnimLength = 0.0f;
    float mAnimClock = 0.0f;
    float mAnimStart = 0.0f;
    bool mAnimInterruptible = true;
    bool mAnimLoop = true;
    bool mAnimPlaying = false;
    bool mHasMotion7 = false, mHasMotion5 = false, mHasMotion4 = false, mHasMotion8 = false;
    int32_t mTriggerFrame[2] = {-1, -1};
    bool mTriggerPending[2] = {false, false};

    // A contact's push of the collider its detector holds: placed as SetPosition places it,
    // the detector's word left to the detector.
    void PlaceHeld(const Vector3& position) {
        s.mPosition = position;
        mWorldCollisionCenter = position + CollisionOffset();
    }

protected:
    // The line a contact reads: the offset memo, then the first fields of a subclass.
    static constexpr std::size_t kContactLineBytes = 64;
    struct alignas(16) OffsetMemo {
        Quat orientation;
        Vector3 centre = Vector3::Zero();
        Vector3 offset = Vector3::Zero(); // the identity's turn of the zero centre
    };
    // What a subclass may keep on the memo's line.
    static constexpr std::size_t kContactLineRest = kContactLineBytes - sizeof(OffsetMemo);

    // What the class and its bases make of a collision with the object of id `other`: the
    // script's collision handler hears of it, and the answer is 0. The classes above that add
    // nothing to a collision come straight here: every contact of a frame sends two.
    int AnswerCollision(intptr_t other) {
        if (HasTriggerIds())
            QueueCollisionEvent(other);
        return 0;
    }
    int ReadScenarioPart(std::istream& file);
    void WriteRecord(Buffer& buffer, bool saved) const;
    void ReadRecord(Buffer& buffer, bool saved);
    void Drown(float elapsedSeconds);
    void UpdateTick(float elapsedSeconds);
    void StepAnimation(float elapsedSeconds);
    // Ends the playing motion where it stands, with the message of its end.
    void FinishAnimation();
    void SpawnRemains();
    void PlaceOnGround();
    // The ground height under the object for drawing, water and offset included.
    float GroundedZ(float groundHeight) const;
    // The collision centre's offset from the position, turned by the orientation: worked out
    // again only when the orientation or the centre has changed since the last time (most
    // moves, a contact's push above all, leave both as they were).
    const Vector3& CollisionOffset() {
        if (!OffsetMemoHolds())
            TurnCollisionOffset();
        return mOffsetMemo.offset;
    }
    // The same offset, turned on a miss by the rows `keptRows()` points to when it points to
    // any: those the orientation turns by (ComputeRotationRowsOrIdentity), kept by the caller.
    template <typename KeptRows>
    const Vector3& CollisionOffset(KeptRows&& keptRows) {
        if (!OffsetMemoHolds()) {
            if (const RotationRows* rows = keptRows())
                KeepCollisionOffset(*rows);
            else
                TurnCollisionOffset();
        }
        return mOffsetMemo.offset;
    }
    // Places the collision centre at the position moved by the offset.
    void PlaceCollisionCenter(const Vector3& offset) {
        mWorldCollisionCenter = s.mPosition + offset;
        NoteMoved();
    }

private:
    // The messages the class answers itself, then its bases: apart from HandleMessage, so
    // that what passes straight on does not pay for this switch's set-up.
    [[gnu::noinline]] int HandleOwnMessage(int id, intptr_t arg1, intptr_t arg2);
    void QueueCollisionEvent(intptr_t other);
    bool OffsetMemoHolds() const {
        // Compared by bits: equal values of other bits may turn otherwise.
        return std::memcmp(&mOffsetMemo.orientation, &vs.mOrientation, sizeof(Quat)) == 0 &&
               std::memcmp(&mOffsetMemo.centre, &s.mCollisionCenter, sizeof(Vector3)) == 0;
    }
    // Keeps the orientation and centre and turns the one by the other.
    [[gnu::noinline]] void TurnCollisionOffset();
    // The same, by the orientation's rows.
    void KeepCollisionOffset(const RotationRows& rows) {
        mOffsetMemo.orientation = vs.mOrientation;
        mOffsetMemo.centre = s.mCollisionCenter;
        RotateWithRows(rows, s.mCollisionCenter, mOffsetMemo.offset);
    }
    void PlayHitSound(int32_t dealt, const GameThing* attacker);
    void AdoptModelBounds();
    void LoadStaticModels(const String& name);
    void LoadAnimatedModel(const String& name);
    void LoadSprites(const String& name, bool heightless);
    void RelightLevel(int level, HighlightState state, Model* model);
    void UpkeepDecal();
    // StepAnimation's rarer parts, out of line: most objects' steps advance a lent clock alone.
    [[gnu::noinline]] void PoseStillAnimation(bool mayPose);
    [[gnu::noinline]] float AnimateModel(bool mayPose);
    [[gnu::noinline]] void PassAnimationFrame();
    // Starts the motion SetAnimation set (mAnimation, mLastFrame) over, with its triggers.
    void StartSetAnimation(bool interruptible, bool loop, const int32_t (&triggers)[2]);
    // Whether a tick would read the animator, by the object's state before it.
    bool TickUsesAnimator() const {
        return mAnimator && (mVisible || (mAnimPlaying && !mClockLent));
    }
    // The animator, with the motion clock it lent back in it first.
    ObjectAnimator* Animator() const {
        if (mClockLent) {
            mClockLent = false;
            mAnimator->ReturnClock(mLentClock);
        }
        return mAnimator.get();
    }

    std::array<Model*, kModelSlots> mModels{}; // owned by the model manager or the animator
    std::unique_ptr<ObjectAnimator> mAnimator;
    // Out of view the running motion's clock is advanced here, without a visit to the model.
    mutable MotionClock mLentClock;
    // The motion the last animation set was found to be, while the animator keeps its look-ups
    // and no table has changed since (mKeptChanges): a lent clock's motion that carries on is
    // set again without a visit to the animator.
    const MotionData* mKeptMotion = nullptr;
    std::unique_ptr<WorldSprite[]> mSprites;
    int32_t mSpriteCount = 0;
    // In a hole, as mKeptChanges is in the padding before the memo: the object keeps its size
    // and its subclasses their lines.
    mutable bool mClockLent = false;
    std::unique_ptr<ShadowSprite> mShadowSprite;
    std::unique_ptr<TerrainDecal> mShadowDecal;
    std::array<HighlightState, kModelSlots> mLevelLight{};
    std::uint32_t mKeptChanges = 0;

    // On a line of its own, whatever the fields before it: a contact reads it with the mover's
    // velocity and mass, which a subclass places in the line's rest (the padding after the
    // memo), one line asked for together rather than two, one of them late.
    alignas(kContactLineBytes) OffsetMemo mOffsetMemo; // not copied: worked out again by the copy
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr std::uint64_t VObject::TickColdLines() {
    return GameThing::TickColdLines() |
           LinesWithin(offsetof(VObject, mIconName), offsetof(VObject, mDisplayName));
}
#pragma GCC diagnostic pop

inline bool IsEmptyName(const String& name) {
    return name.GetText()[0] == '\0';
}

// The resistance byte of a percentage of damage stopped.
uint8_t ResistanceFromPercent(float percent);
