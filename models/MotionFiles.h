#pragma once
// Loading one motion of a skeleton from its files: the binary cache "<key>.DAM" when it is not
// older than the text "<motion>.MOT" it was made from, otherwise the text, after which the
// cache is written again.

#include "foundation/HashTable.h"
#include "foundation/String.h"
#include "models/MotionText.h"

class Bone;
class MotionData;

using BoneTable = HashTable<String, Bone*>;
using MotionHashTable = HashTable<String, MotionData*>;

// Stores the motion in `motions` (which owns it) under `key`, or under the motion's name when
// the key is empty; true at once when the key is already there. False, with a log line, when
// neither file gives a motion for this skeleton of boneCount bones, or the table is full.
bool LoadMotionFiles(const String& directory, const String& motion, const String& key,
                     int boneCount, const BoneTable& bones, const MotionTextSettings& settings,
                     MotionHashTable& motions);
