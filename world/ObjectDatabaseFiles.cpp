// The database's readers and writers: class templates and instances of a scenario file, and
// the objects' section of a save game.

#include "world/ObjectDatabase.h"

#include "common/renderer/ImageStream.h"
#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "world/GameThing.h"
#include "world/ObjectFactory.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"

#include <cctype>
#include <cstring>
#include <istream>
#include <ostream>
#include <strings.h>

namespace {

// A whole 32-byte name field, terminated within it.
bool ReadWholeName(std::istream& file, String& out) {
    // The extra zeroed byte ends the text even when the name fills the whole field.
    char field[GameThing::kNameFieldSize + 1] = {};
    if (!ReadBytes(file, field, GameThing::kNameFieldSize))
        return false;
    out = field;
    return true;
}

// The fraction of a pass over count items done before item i.
float Fraction(int64_t i, int64_t count) {
    // Item 3 of 12 gives 0.25. A count of zero gives 0 instead of a division by zero.
    return count > 0 ? float(i) / float(count) : 0.0f;
}

// HandleMessage takes integers, so a stream, buffer or id travels as its address; the handler has
// to cast it back to the same type.
intptr_t AsArg(void* pointer) {
    return reinterpret_cast<intptr_t>(pointer);
}

} // namespace

// The position in mTemplates is the index that instance records refer to, so templates are
// appended and their order must not change.
void ObjectDatabase::AddTemplate(GameThing* object) {
    if (object)
        mTemplates.emplace_back(object);
}

// Returns 1 on success and 0 on failure. Templates read before a failure stay in the list.
int32_t ObjectDatabase::ReadTemplates(std::istream& file) {
    uint32_t count = 0;
    if (!ReadU32(file, count))
        return 0;
    for (uint32_t i = 0; i < count; ++i) {
        GetWorldShell().SetLoadingProgress(1, Fraction(i, count));
        if (!ReadTemplate(file))
            return 0;
    }
    // Sent once the whole list is in, so a handler can count on every template of the file being
    // there.
    SendToTemplates(MsgVisualsAfterLoad, 0, 0);
    return 1;
}

// A record is the template's name, its class name, then a body that the new object reads from the
// stream itself. Until the last step the unique_ptr owns the object, so each early return frees
// it.
bool ObjectDatabase::ReadTemplate(std::istream& file) {
    String templateName, className;
    if (!ReadWholeName(file, templateName)) {
        LogLine("Error reading class name");
        return false;
    }
    if (!ReadWholeName(file, className)) {
        LogLine("Error reading parent name");
        return false;
    }
    std::unique_ptr<GameThing> object(CreateObjectByName(className.GetText()));
    if (!object) {
        gDebugger << "Template class name : " << className << " not recognized!" << '\n'
                  << std::flush;
        gDebugger.Flush();
        return false;
    }
    if (object->HandleMessage(MsgRead, AsArg(&file), 0) == 0) {
        gDebugger << "Class template failed to find parent class: " << className
                  << ". Class: " << templateName << '\n'
                  << std::flush;
        gDebugger.Flush();
        return false;
    }
    // Set after the body is read, so these names stand whatever the handler stored.
    object->mName = templateName;
    object->mParentName = className;
    mTemplates.push_back(std::move(object));
    return true;
}

void ObjectDatabase::SendToTemplates(int id, intptr_t arg1, intptr_t arg2) {
    for (const auto& object : mTemplates)
        object->HandleMessage(id, arg1, arg2);
}

GameThing* ObjectDatabase::GetTemplateAt(int32_t index) const {
    if (index < 0 || index >= GetTemplateCount())
        return nullptr;
    return mTemplates[size_t(index)].get();
}

GameThing* ObjectDatabase::FindTemplate(const String& name) const {
    // Effects look their templates up by name as they spawn, dozens a frame, each past most of
    // the templates: a name whose first letter differs is passed without a call.
    const char* text = name.GetText();
    // tolower is undefined for negative values, hence the cast to unsigned char for letters beyond
    // ASCII.
    const int first = std::tolower(static_cast<unsigned char>(text[0]));
    for (const auto& object : mTemplates) {
        const char* other = object->mName.GetText();
        if (std::tolower(static_cast<unsigned char>(other[0])) == first &&
            strcasecmp(other, text) == 0)
            return object.get();
    }
    return nullptr;
}

int32_t ObjectDatabase::FindTemplateIndex(const String& name) const {
    for (size_t i = 0; i < mTemplates.size(); ++i) {
        if (std::strcmp(mTemplates[i]->mName.GetText(), name.GetText()) == 0)
            return int32_t(i);
    }
    return -1;
}

GameThing* ObjectDatabase::CreateFromTemplate(const GameThing* object, const Vector3& position) {
    if (!object)
        return nullptr;
    GameThing* copy = object->Clone();
    if (!copy)
        return nullptr;
    copy->SetPlayerId(0);
    copy->SetPosition(position);
    // Local copies count downwards: with mNextId at 5 the copy gets -5 and mNextId becomes 6. The
    // negative sign keeps them out of saves and out of removal broadcasts. The counter stops at
    // INT32_MAX rather than overflow.
    int32_t id = -mNextId;
    if (mNextId < INT32_MAX)
        ++mNextId;
    copy->HandleMessage(MsgSetId, AsArg(&id), 0);
    // Id and position come before this call because AddObject files the object by both. The
    // database owns the copy from here; the caller just borrows the pointer.
    AddObject(copy);
    copy->HandleMessage(MsgInitVisualsOnCreate, 0, 0);
    return copy;
}

bool ObjectDatabase::AdmitReadObject(GameThing* object, const char* what) {
    // Id 0 skips the check for a repeat. After a refusal the object is gone, so the caller must
    // not touch it again.
    if (object->s.mId != 0 && Find(object->s.mId)) {
        gDebugger << what << " refused: object id " << object->s.mId << " is already in use."
                  << '\n'
                  << std::flush;
        gDebugger.Flush();
        delete object;
        return false;
    }
    AddObject(object);
    return true;
}

int32_t ObjectDatabase::ReadInstances(std::istream& file, float progressBase, float progressSpan) {
    int32_t count = 0;
    if (!ReadI32(file, count))
        return 0;
    float worldX = 0.0f, worldY = 0.0f;
    // The world's height is needed below to mirror each y, so instances cannot be placed without a
    // terrain. An empty list passes without one.
    if (count > 0 && !mTerrain->GetWorldSize(worldX, worldY)) {
        LogLine("Error reading instance information: there is no terrain to place it on.");
        return 0;
    }
    const bool reducedDetail = GetWorldShell().IsReducedDetail();
    for (int32_t i = 0; i < count; ++i) {
        GetWorldShell().SetLoadingProgress(3, progressBase + Fraction(i, count) * progressSpan);
        GameThing* object = ReadInstance(file);
        if (!object) {
            LogLine("Error reading instance information. Aborting with load incomplete! ");
            return 0;
        }
        // Foliage is dropped only after it has been read, because an instance record carries no
        // length by which to skip it.
        if (reducedDetail && (object->ObjectTypeBits & type_bits::kFoliage)) {
            delete object;
            continue;
        }
        object->s.mPosition.z = 0.0f;
        // The file's y runs the other way: in a world 4096 high, 1000 becomes 3096. This must come
        // before AdmitReadObject, which files the object in the grid by its position.
        object->s.mPosition.y = float(int32_t(worldY)) - object->s.mPosition.y;
        object->UpdateCollisionCenter();
        // An offered class sets up its visuals here: where the object stands, not where the
        // file's mirrored record put it.
        object->HandleMessage(MsgVisualsAfterLoad, 1, 0);
        AdmitReadObject(object, "Instance");
    }
    // Instances bring their ids from the file, so the next id has to move past the largest of
    // them.
    UpdateNextId();
    return 1;
}

// A record is a template index, a class name and the object's body. The class to create comes from
// the record; the template supplies just the name. The caller owns the result.
GameThing* ObjectDatabase::ReadInstance(std::istream& file) {
    int32_t index = 0;
    if (!ReadI32(file, index))
        return nullptr;
    const GameThing* source = GetTemplateAt(index);
    if (!source) {
        gDebugger << "Instance template index " << index << " is out of range." << '\n'
                  << std::flush;
        gDebugger.Flush();
        return nullptr;
    }
    String className;
    if (!ReadWholeName(file, className))
        return nullptr;
    std::unique_ptr<GameThing> object(CreateObjectByName(className.GetText()));
    if (!object) {
        gDebugger << "Instance class name : " << className << " not recognized!" << '\n'
                  << std::flush;
        gDebugger.Flush();
        return nullptr;
    }
    if (object->HandleMessage(MsgRead, AsArg(&file), 0) == 0)
        return nullptr;
    object->mName = source->mName;
    object->mParentName = className;
    return object.release();
}

bool ObjectDatabase::WriteSaveRecord(GameThing& object, std::vector<uint8_t>& record) {
    Buffer buffer(kMaxRecordSize);
    buffer.WriteU32(uint32_t(object.s.mId));
    buffer.WriteText(object.mName);
    object.HandleMessage(MsgWriteState, AsArg(&buffer), 0);
    if (buffer.HasFailed()) {
        gDebugger << "SaveObjects: object " << object.s.mId << " (" << object.mName
                  << ") does not fit a save record of " << kMaxRecordSize << " bytes." << '\n'
                  << std::flush;
        gDebugger.Flush();
        return false;
    }
    // The size is known only once the state is written, so the body goes to a buffer first. It is
    // stored low byte first: 300 becomes 44, 1, 0, 0.
    const uint32_t size = uint32_t(buffer.GetOffset());
    for (int shift = 0; shift < 32; shift += 8)
        record.push_back(uint8_t(size >> shift));
    record.insert(record.end(), buffer.GetData(), buffer.GetData() + size);
    return true;
}

bool ObjectDatabase::SaveObjects(std::ostream& file) {
    // The whole section is built first, so a failed object leaves nothing half written.
    std::vector<uint8_t> records;
    uint32_t count = 0;
    for (GameThing* object : mIdHash.GetAll()) {
        // Negative ids belong to local copies, which are not saved. They are left out of count
        // too, as the loader reads exactly that many records.
        if (object->s.mId < 0)
            continue;
        if (!WriteSaveRecord(*object, records))
            return false;
        ++count;
    }
    WriteU32(file, uint32_t(mNextId));
    WriteU32(file, count);
    file.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size()));
    // A stream keeps its failed state, so one test here covers all three writes.
    if (!file) {
        LogLine("SaveObjects: the objects could not be written.");
        return false;
    }
    return true;
}

bool ObjectDatabase::LoadSaveRecord(std::istream& file) {
    uint32_t size = 0;
    if (!ReadU32(file, size)) {
        LogLine("LoadObjects: the save ends inside the objects.");
        return false;
    }
    // Checked before the allocation, so a damaged size cannot ask for gigabytes.
    if (size > uint32_t(kMaxRecordSize)) {
        gDebugger << "LoadObjects: an object record of " << size << " bytes is over the "
                  << kMaxRecordSize << "-byte limit." << '\n'
                  << std::flush;
        gDebugger.Flush();
        return false;
    }
    // Taking the whole record at once leaves the stream at the next record, however much of this
    // one the handler reads.
    std::vector<uint8_t> bytes(size);
    if (!ReadBytes(file, bytes.data(), size)) {
        LogLine("LoadObjects: the save ends inside an object record.");
        return false;
    }
    Buffer buffer(bytes.data(), bytes.size());
    uint32_t id = 0;
    String templateName;
    // This id serves the log line below; the test for a repeated id uses the one the object holds
    // after MsgReadState.
    if (!buffer.ReadU32(id) || !buffer.ReadText(templateName)) {
        LogLine("LoadObjects: an object record is malformed.");
        return false;
    }
    const GameThing* source = FindTemplate(templateName);
    if (!source) {
        LogLine("Unknown parent name!");
        // The record is already behind the stream, so an unknown template costs this one object
        // and the load goes on.
        return true;
    }
    std::unique_ptr<GameThing> object(source->Clone());
    if (!object)
        return false;
    object->HandleMessage(MsgReadState, AsArg(&buffer), 0);
    if (buffer.HasFailed()) {
        gDebugger << "LoadObjects: the record of object " << int32_t(id) << " (" << templateName
                  << ") is malformed." << '\n'
                  << std::flush;
        gDebugger.Flush();
        return false;
    }
    // A repeated id drops the object but does not stop the load.
    AdmitReadObject(object.release(), "LoadObjects: a saved object");
    return true;
}

bool ObjectDatabase::LoadObjects(std::istream& file) {
    uint32_t nextId = 0, count = 0;
    // The saved next id is read to get past it; UpdateNextId works the value out from the objects.
    if (!ReadU32(file, nextId) || !ReadU32(file, count)) {
        LogLine("LoadObjects: the save ends before the objects.");
        return false;
    }
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        ok = LoadSaveRecord(file);
        // Objects fill the bar from 0.3 towards 1: record 50 of 100 shows 0.65.
        GetWorldShell().SetLoadingProgress(3, 0.3f + float(i) * 0.7f / float(count));
    }
    // Runs after a failed load as well, since the objects restored so far stay and new ids must
    // not meet theirs.
    UpdateNextId();
    return ok;
}
