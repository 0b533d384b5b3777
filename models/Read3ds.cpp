/*
 * Reads a binary 3DS file, a tree of nested chunks, and appends its triangle meshes to a
 * ModelData. Parse walks the chunks and collects plain records in mMaterials and mObjects,
 * checking the indices of each object before it is kept. The build stage then turns each object
 * into a group with faces and attributes and relies on those checks. Material names are resolved
 * only in that second stage, so materials and objects may come in either order in the file. Read
 * joins the two stages and builds in a copy, so that a failure leaves the caller's model as it
 * was.
 */
#include "models/Read3ds.h"

#include "common/math/Matrix43.h"
#include "common/renderer/Renderer.h"
#include "foundation/Stopwatch.h"
#include "models/ModelData.h"
#include "models/ModelFiles.h"

#include <algorithm>
#include <cstring>

namespace {

// A chunk with an id that its level does not handle is stepped over as a whole, except in the
// loops of ReadFile and ReadFaces, which take only its header and go on inside it.
enum : uint16_t {
    kMain = 0x4D4D,
    kFileVersion = 0x0002,
    kEditor = 0x3D3D,
    kKeyframer = 0xB000,
    kMeshVersion = 0x3D3E,
    kMasterScale = 0x0100,
    kNamedObject = 0x4000,
    kTriangleMesh = 0x4100,
    kVertexList = 0x4110,
    kFaceList = 0x4120,
    kFaceMaterials = 0x4130,
    kMapList = 0x4140,
    kSmoothGroups = 0x4150,
    kLocalAxes = 0x4160,
    kTextureInfo = 0x4170,
    kMaterialBlock = 0xAFFF,
    kMaterialName = 0xA000,
    kAmbient = 0xA010,
    kDiffuse = 0xA020,
    kSpecular = 0xA030,
    kShininess = 0xA040,
    kTransparency = 0xA050,
    kShading = 0xA100,
    kTextureMap = 0xA200,
    kMapName = 0xA300,
    kColorFloat = 0x0010,
    kColor24 = 0x0011,
    kLinearColor24 = 0x0012,
    kLinearColorFloat = 0x0013,
    kPercentInt = 0x0030,
};

// Two bytes of id and four of length; the length counts the header too.
constexpr size_t kHeaderSize = 6;
// Groups store their faces as 16-bit indices, so the last face of the model may not lie beyond
// this.
constexpr int kMaxGroupFace = 0xFFFF;

// A read cursor over [at, end) that fails instead of running past its end.
struct Cursor {
    const uint8_t* at;
    const uint8_t* end;
    // Stays false once a read has failed. The failed read also moves the cursor to the end, so
    // later ones fail as well and a caller can make several reads and test once.
    bool ok = true;

    size_t Left() const { return size_t(end - at); }
    template <typename T>
    T Get() {
        // A failed read returns this zero value. The bytes are copied because a number may start
        // at an odd address; they are taken in the machine's own byte order, which must be
        // little-endian like the file.
        T value{};
        if (Left() < sizeof(T)) {
            ok = false;
            at = end;
            return value;
        }
        std::memcpy(&value, at, sizeof(T));
        at += sizeof(T);
        return value;
    }
    // A NUL-terminated text; fails without a NUL before the end.
    String GetText() {
        const void* nul = std::memchr(at, 0, Left());
        if (!nul) {
            ok = false;
            at = end;
            return String("");
        }
        String text(reinterpret_cast<const char*>(at));
        at = static_cast<const uint8_t*>(nul) + 1;
        return text;
    }
};

// Both pointers lead into the buffer given to Parse, so a chunk is valid only while that buffer
// lives.
struct Chunk {
    uint16_t id = 0;
    const uint8_t* body = nullptr; // after the header
    const uint8_t* end = nullptr;  // of the whole chunk
};

// The chunk at the cursor, which must fit between its header and the parent's end.
bool NextChunk(Cursor& cursor, Chunk& chunk) {
    if (cursor.Left() < kHeaderSize)
        return false;
    const uint8_t* start = cursor.at;
    chunk.id = cursor.Get<uint16_t>();
    const uint32_t length = cursor.Get<uint32_t>();
    // A length of 6 is a chunk with an empty body; 5 cannot even cover the header and is refused.
    if (length < kHeaderSize || length > size_t(cursor.end - start))
        return false;
    // The cursor is left at the body, not behind the chunk. A caller that wants the next sibling
    // must set it to chunk.end; one that does not goes on with the children.
    chunk.body = cursor.at;
    chunk.end = start + length;
    return true;
}

// Fills the lists of a Read3ds from the bytes of a file. Child chunks are read through cursors of
// their own, so a method may stop anywhere inside a chunk without disturbing its parent's
// position.
class ChunkReader {
public:
    explicit ChunkReader(Read3ds& reader) : mReader(reader) {}

    // Walks the outer chunks. Running out of well-formed chunks is not an error and keeps what was
    // read before; false comes only from a failure inside the editor chunk. Every turn moves the
    // cursor on by at least a header, so the loop ends.
    bool ReadFile(const uint8_t* data, size_t size) {
        Cursor cursor{data, data + size};
        size_t total = size;
        bool first = true;
        while (size_t(cursor.at - data) < total) {
            Chunk chunk;
            if (!NextChunk(cursor, chunk))
                break; // a damaged chunk ends the read
            switch (chunk.id) {
            case kMain:
                if (first) {
                    total = size_t(chunk.end - data);
                    cursor.end = chunk.end; // nothing may run past the main chunk
                }
                break; // its children follow in this loop
            case kFileVersion: {
                Cursor body{chunk.body, chunk.end};
                mReader.mVersion = body.Get<uint32_t>();
                cursor.at = chunk.end;
                break;
            }
            case kEditor:
                if (!ReadEditor(chunk))
                    return false;
                cursor.at = chunk.end;
                break;
            case kKeyframer:
                cursor.at = chunk.end;
                break;
            default:
                break; // reading continues inside it
            }
            // When the first chunk is not the main one, nothing after it is read.
            if (first && chunk.id != kMain)
                break;
            first = false;
        }
        return true;
    }

private:
    // Reads the materials and the named objects in whatever order they come. One bad object or
    // material fails the whole file, whereas a malformed chunk header just ends the loop.
    bool ReadEditor(const Chunk& editor) {
        Cursor cursor{editor.body, editor.end};
        Chunk chunk;
        while (NextChunk(cursor, chunk)) {
            Cursor body{chunk.body, chunk.end};
            switch (chunk.id) {
            case kMeshVersion:
                mReader.mMeshVersion = body.Get<uint32_t>();
                break;
            case kMasterScale:
                mReader.mMasterScale = body.Get<float>();
                break;
            case kNamedObject:
                if (!ReadNamedObject(body))
                    return false;
                break;
            case kMaterialBlock:
                if (!ReadMaterial(body))
                    return false;
                break;
            default:
                break;
            }
            cursor.at = chunk.end;
        }
        return true;
    }

    // Only the first chunk after the name decides whether this is a mesh. The parts of the mesh
    // may then come in any order, as they are checked against each other at the end.
    bool ReadNamedObject(Cursor body) {
        Object3ds object;
        object.name = body.GetText();
        Chunk child;
        if (!body.ok || !NextChunk(body, child) || child.id != kTriangleMesh)
            return true; // lights, cameras and anything else are left out
        Cursor mesh{child.body, child.end};
        Chunk chunk;
        while (NextChunk(mesh, chunk)) {
            Cursor data{chunk.body, chunk.end};
            switch (chunk.id) {
            case kVertexList: {
                const uint16_t count = data.Get<uint16_t>();
                // Three floats of four bytes make 12 bytes per position, so 8 positions need 96
                // bytes. Testing the size first means that the reads below cannot run short.
                if (data.Left() < size_t(count) * 12)
                    return false;
                object.positions.resize(size_t(count) * 3);
                for (float& value : object.positions)
                    value = data.Get<float>();
                break;
            }
            case kFaceList:
                if (!ReadFaces(data, object))
                    return false;
                break;
            case kMapList: {
                const uint16_t count = data.Get<uint16_t>();
                if (data.Left() < size_t(count) * 8)
                    return false;
                object.texCoords.resize(size_t(count) * 2);
                for (size_t i = 0; i < object.texCoords.size(); i += 2) {
                    object.texCoords[i] = data.Get<float>();
                    // The second coordinate changes sign, so 0.25 is stored as -0.25.
                    object.texCoords[i + 1] = -data.Get<float>();
                }
                break;
            }
            case kLocalAxes:
                for (float& value : object.localAxes)
                    value = data.Get<float>();
                object.localAxes[10] = -object.localAxes[10];
                if (!data.ok)
                    return false;
                break;
            case kTextureInfo:
                if (data.Left() < sizeof object.textureInfo)
                    return false;
                // Copied byte for byte, so the field must have the same layout as the chunk.
                std::memcpy(object.textureInfo, data.at, sizeof object.textureInfo);
                break;
            default:
                break;
            }
            mesh.at = chunk.end;
        }
        // This can only run after the loop, because the faces may come before the positions they
        // refer to. AddObject uses the indices without testing them again.
        if (!Validate(object))
            return false;
        mReader.mObjects.push_back(std::move(object));
        return true;
    }

    // Reads the faces, four 16-bit numbers each, and then the chunks that follow them inside the
    // same chunk, among them the lists of faces for each material.
    bool ReadFaces(Cursor data, Object3ds& object) {
        const uint16_t count = data.Get<uint16_t>();
        if (data.Left() < size_t(count) * 8)
            return false;
        object.faces.resize(size_t(count) * 4);
        for (size_t i = 0; i < object.faces.size(); i += 4) {
            const uint16_t a = data.Get<uint16_t>();
            const uint16_t b = data.Get<uint16_t>();
            // The first two corners change places: 1, 2, 3 in the file is kept as 2, 1, 3.
            // AddObject counts on this order when it chooses the winding.
            object.faces[i] = b;
            object.faces[i + 1] = a;
            object.faces[i + 2] = data.Get<uint16_t>();
            object.faces[i + 3] = data.Get<uint16_t>();
        }
        Chunk chunk;
        while (NextChunk(data, chunk)) {
            if (chunk.id == kFaceMaterials) {
                Cursor group{chunk.body, chunk.end};
                MatGroup3ds record;
                record.name = group.GetText();
                const uint16_t faces = group.Get<uint16_t>();
                // The name and the count are read before the test; a name without its end also
                // leaves the cursor failed, so one test covers both.
                if (!group.ok || group.Left() < size_t(faces) * 2)
                    return false;
                record.faces.resize(faces);
                for (uint16_t& face : record.faces)
                    face = group.Get<uint16_t>();
                object.groups.push_back(std::move(record));
                data.at = chunk.end;
            } else if (chunk.id == kSmoothGroups) {
                data.at = chunk.end;
            } else {
                // Material groups nested in an unknown chunk are therefore still found.
                data.at = chunk.body; // only the header is taken
            }
        }
        return true;
    }

    // Every face corner and material-group face names something the object holds.
    static bool Validate(const Object3ds& object) {
        // Only the first three numbers of a face are position indices; the fourth is not checked.
        const size_t positions = size_t(object.PositionCount());
        for (size_t i = 0; i < object.faces.size(); i += 4)
            for (size_t c = 0; c < 3; ++c)
                if (object.faces[i + c] >= positions)
                    return false;
        // Texture coordinates are looked up by position index, so an object has either none or at
        // least one pair per position: 8 positions need 16 floats. Extra pairs do no harm.
        if (!object.texCoords.empty() && object.texCoords.size() / 2 < positions)
            return false;
        for (const MatGroup3ds& group : object.groups)
            for (uint16_t face : group.faces)
                if (face >= size_t(object.FaceCount()))
                    return false;
        return true;
    }

    // Reads the colour of the first colour sub-chunk by its own type; later ones are dropped.
    static bool ReadColor(Cursor data, uint8_t (&rgb)[3]) {
        // A colour block without a well-formed chunk inside fails the material and with it the
        // file.
        Chunk chunk;
        if (!NextChunk(data, chunk))
            return false;
        Cursor body{chunk.body, chunk.end};
        if (chunk.id == kColorFloat || chunk.id == kLinearColorFloat) {
            for (uint8_t& channel : rgb) {
                // 0.5 gives 127.5 and so 127. The limits come before the cast, since converting a
                // float outside the range of a byte is undefined; NaN ends up as 0.
                const float value = body.Get<float>() * 255.0f;
                channel = uint8_t(value > 255.0f ? 255.0f : value > 0.0f ? value : 0.0f);
            }
        } else if (chunk.id == kColor24 || chunk.id == kLinearColor24) {
            for (uint8_t& channel : rgb)
                channel = body.Get<uint8_t>();
        } else {
            return true; // an unknown colour form leaves the colour as it was
        }
        return body.ok;
    }

    bool ReadMaterial(Cursor block) {
        Mat3ds material;
        Chunk chunk;
        while (NextChunk(block, chunk)) {
            Cursor data{chunk.body, chunk.end};
            switch (chunk.id) {
            case kMaterialName:
                material.name = data.GetText();
                break;
            case kAmbient:
                if (!ReadColor(data, material.ambient))
                    return false;
                break;
            case kDiffuse:
                if (!ReadColor(data, material.diffuse))
                    return false;
                break;
            case kSpecular:
                if (!ReadColor(data, material.specular))
                    return false;
                break;
            case kShininess: {
                Chunk percent;
                // This value stays when the block holds no percentage in the expected form.
                material.shininess = 50;
                if (NextChunk(data, percent) && percent.id == kPercentInt) {
                    Cursor value{percent.body, percent.end};
                    material.shininess = value.Get<uint16_t>();
                }
                break;
            }
            case kTransparency: {
                Chunk percent;
                if (NextChunk(data, percent)) {
                    Cursor value{percent.body, percent.end};
                    material.transparency = value.Get<uint16_t>();
                }
                break;
            }
            case kShading:
                material.shading = data.Get<uint16_t>();
                break;
            case kTextureMap:
                if (!ReadTextureMap(data, material))
                    return false;
                break;
            default:
                break;
            }
            // Covers the reads made directly on data. ReadColor and ReadTextureMap work on copies
            // of the cursor and report their failures by their result instead.
            if (!data.ok)
                return false;
            block.at = chunk.end;
        }
        // Materials are kept in file order, and two of the same name are both kept; GetMaterial
        // decides between them.
        mReader.mMaterials.push_back(std::move(material));
        return true;
    }

    static bool ReadTextureMap(Cursor map, Mat3ds& material) {
        Chunk chunk;
        while (NextChunk(map, chunk)) {
            if (chunk.id == kMapName) {
                Cursor data{chunk.body, chunk.end};
                const String name = data.GetText();
                // The field must also hold the closing NUL, so a name may be at most one character
                // shorter than the field. If the block has several names, the last one stays.
                if (!data.ok || name.Length() >= sizeof material.texture)
                    return false; // longer than the field holds
                std::memcpy(material.texture, name.GetText(), name.Length() + 1);
            }
            map.at = chunk.end;
        }
        return true;
    }

    Read3ds& mReader;
};

// The sign tells whether the axes form a mirrored system, which AddObject needs to choose the
// winding of the faces.
float AxesDeterminant(const float (&axes)[12]) {
    const Matrix43 m(axes[0], axes[1], axes[2], axes[3], axes[4], axes[5], axes[6], axes[7],
                     axes[8], axes[9], axes[10], axes[11]);
    return m.Determinant();
}

} // namespace

void Read3ds::Clear() {
    mMaterials.clear();
    mObjects.clear();
}

// On failure the records gathered so far are dropped too. Success does not promise any objects,
// since a file that breaks off early gives just what came before the break.
bool Read3ds::Parse(const uint8_t* data, size_t size) {
    Clear();
    ChunkReader reader(*this);
    if (!reader.ReadFile(data, size)) {
        Clear();
        return false;
    }
    return true;
}

bool Read3ds::Read(const Filename& name, ModelData* model) {
    Stopwatch stopwatch;
    stopwatch.Start();
    Clear();
    Filename path;
    if (!FindModelFile(path, name)) {
        LogModelLine(String("READ3DS: Cannot find file ") + name);
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!ReadModelFileBytes(path, bytes))
        return false;
    if (!Parse(bytes.data(), bytes.size())) {
        LogModelLine(String("READ3DS: Damaged file ") + path);
        return false;
    }
    mFileName = path;
    // BuildModelData may fail after it has already added some objects, so it works on a copy that
    // replaces the model only at the end. What the model held before is kept, and the new objects
    // are added to it.
    ModelData built(*model);
    built.mFileName = path;
    if (!BuildModelData(&built)) {
        LogModelLine(String("READ3DS: Too many faces for a group in ") + path);
        return false;
    }
    *model = built;
    return true;
}

// Objects are added from last to first, so the last object of the file becomes the first new
// group.
bool Read3ds::BuildModelData(ModelData* model) {
    for (auto object = mObjects.rbegin(); object != mObjects.rend(); ++object)
        if (!AddObject(model, *object))
            return false;
    return true;
}

bool Read3ds::AddObject(ModelData* model, const Object3ds& object) {
    // Without material groups the object is skipped with a warning and adds nothing, and the build
    // goes on.
    if (object.groups.empty()) {
        LogModelLine(String("**** WARNING!  Object ") + object.name + " has no materials!");
        return true;
    }
    const int a0 = model->mAttributes.GetCount();
    const int f0 = model->mFaces.GetCount();
    const int faceCount = object.FaceCount();
    // Tested before anything is added. With 65000 faces in the model, 536 more end at index 65535
    // and fit; 537 do not.
    if (faceCount > 0 && f0 + faceCount - 1 > kMaxGroupFace)
        return false;

    const int g = model->mGroups.GetCount();
    Group& group = model->mGroups[g];
    group.owner = model;
    const int positionCount = object.PositionCount();
    // Translates a position's index in the file to the index AppendVertex returned for it, so the
    // faces need not assume that the new vertices lie in one run.
    std::vector<int> map(static_cast<size_t>(positionCount));
    model->mPositions.SetGrowthStep(std::max(64, positionCount));
    for (int p = 0; p < positionCount; ++p) {
        const Vector3 position(object.positions[size_t(p) * 3], object.positions[size_t(p) * 3 + 1],
                               object.positions[size_t(p) * 3 + 2]);
        map[size_t(p)] = model->AppendVertex(position);
        model->mBounds.Add(position);
        group.bounds.Add(position);
    }
    // The group gets its face count here, ahead of the loop that fills its face list by index.
    group.Init(object.name.GetText(), faceCount);
    group.centre = (group.bounds.GetMin() + group.bounds.GetMax()) * 0.5f;

    // Each face gets three attribute records of its own. If the model had 30 records, the third
    // new face, i = 2, uses 36 to 38. Both arrays reach their full size before the loop writes
    // into them.
    model->mAttributes.SetSize(a0 + 3 * faceCount);
    model->mFaces.SetSize(f0 + faceCount);
    // Written as a negation so that a determinant of zero or NaN counts as mirrored as well.
    const bool mirrored = !(AxesDeterminant(object.localAxes) > 0.0f);
    const bool mapped = !object.texCoords.empty();
    for (int i = 0; i < faceCount; ++i) {
        const uint16_t* s = &object.faces[size_t(i) * 4];
        const int t0 = a0 + 3 * i;
        VertexAttributes* attributes = model->mAttributes.GetData();
        for (int c = 0; c < 3; ++c) {
            attributes[t0 + c] = VertexAttributes{};
            if (mapped) {
                attributes[t0 + c].u = object.texCoords[size_t(s[c]) * 2];
                attributes[t0 + c].v = object.texCoords[size_t(s[c]) * 2 + 1];
            }
        }
        Face& face = model->mFaces.GetData()[f0 + i];
        face = Face{};
        face.group = g;
        face.owner = model;
        // Undoes or keeps the exchange made in ReadFaces. A face 1, 2, 3 in the file is held as 2,
        // 1, 3; unmirrored axes bring back 1, 2, 3, and mirrored ones leave 2, 1, 3, the opposite
        // winding. The attribute indices follow the same order, so each corner keeps its texture
        // coordinates.
        if (!mirrored) {
            face.SetVertexIndices(map[s[1]], map[s[0]], map[s[2]]);
            face.SetAttributeIndices(t0 + 1, t0, t0 + 2);
        } else {
            face.SetVertexIndices(map[s[0]], map[s[1]], map[s[2]]);
            face.SetAttributeIndices(t0, t0 + 1, t0 + 2);
        }
        model->mGroups.GetData()[g].faces.GetData()[i] = uint16_t(f0 + i);
    }
    // Groups are applied from last to first and a later one overwrites, so a face listed in two
    // groups ends with the material of the one that comes first in the file. Face numbers in a
    // record count from the object's first face, hence f0.
    for (auto record = object.groups.rbegin(); record != object.groups.rend(); ++record) {
        Material* material = GetMaterial(record->name);
        for (uint16_t k : record->faces)
            model->mFaces.GetData()[f0 + k].SetMaterial(material);
    }
    return true;
}

// Searches from the end, so of two materials with one name the later in the file wins. An unknown
// name gives null, which AddObject passes on to the faces.
Material* Read3ds::GetMaterial(const String& materialName) const {
    for (auto material = mMaterials.rbegin(); material != mMaterials.rend(); ++material) {
        if (!(material->name == materialName))
            continue;
        // Without a texture name the diffuse colour alone selects the material.
        if (material->texture[0] == '\0')
            return gRenderer.GetColorMaterial(material->diffuse[0], material->diffuse[1],
                                              material->diffuse[2]);
        return gRenderer.GetMaterial(String(material->texture), true);
    }
    return nullptr;
}
