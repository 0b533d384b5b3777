#pragma once
// The ids of the messages game objects handle through HandleMessage (id, arg1, arg2). What the
// two arguments carry depends on the id; the comments give it. A result of 0 means not handled
// or failed; only MsgRead gives a meaningful non-zero result.

enum ObjectMessage : int {
    MsgWriteNetworkState = 1, // Buffer*, 0
    MsgReadNetworkState = 2,  // Buffer*, 0
    MsgInitVisuals = 19,      // 0, 0 (also 128 and 129)
    MsgSpawnRemains = 64,     // attacker id, 0
    MsgTick = 65,             // const float* elapsed seconds, 0: the host's tick
    MsgDamage = 66,           // damage value, attacker id
    MsgKilled = 74,           // id of the destroyed object, 0
    MsgCollision = 75,        // other object's id, 0
    MsgSetId = 76,            // const int32_t* new id, 0
    MsgRead = 78,             // std::istream* scenario file, 0
    MsgUncloak = 83,          // 0, 0
    MsgWriteState = 86,       // Buffer*, 0: the saved record
    MsgReadState = 87,        // Buffer*, 0
    MsgPoseAtAge = 89,        // 0, 0: an effect poses its model at its own age
    MsgAnimationFinished = 98,
    MsgAnimationTrigger = 99,
    MsgPlayAnimation = 100,
    MsgRemoveSelf = 103, // 0, 0
    MsgDamageDone = 107,
    MsgInitVisualsOnCreate = 128, // 0, 0: an object made from a template
    MsgInitVisualsAfterLoad = 129,
    MsgVisualsAfterLoad = 130, // 0 for templates, 1 for instances; 0
    MsgDump = 132,             // Debugger* log, 0
    MsgClientTick = 135,       // const float* elapsed seconds, 0: a client's tick
    MsgRemoved = 137,          // 0, 0: sent by the purge before the object is deleted
};
