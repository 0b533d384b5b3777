/*
 * Builds model data for tests both as raw file bytes and as filled-in ModelData objects. Bytes
 * gathers fields in file order, Chunk and Chunks nest it for 3DS data, and SobFile turns editable
 * default records into a complete SOB image. ScratchFolder puts such bytes on disk for loaders
 * that take a path, and ModelsTest starts the renderer before each test body. Callers change the
 * fields they care about first and then call Build.
 */
#pragma once
// Shared by the models' tests: a renderer on the recording device, a scratch folder, and byte
// builders for SOB and 3DS fixtures.

#include "tests/common/renderer/RendererTestFixture.h"

#include "models/ModelData.h"
#include "models/StaticModel.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace models_test {

// Little-endian bytes, built field by field.
class Bytes {
public:
    // The value's bytes are copied as they lie in memory, so the output is little-endian only on a
    // little-endian host.
    Bytes& I32(int32_t v) { return Raw(&v, 4); }
    Bytes& U32(uint32_t v) { return Raw(&v, 4); }
    Bytes& U16(uint16_t v) { return Raw(&v, 2); }
    Bytes& U8(uint8_t v) { return Raw(&v, 1); }
    Bytes& F32(float v) { return Raw(&v, 4); }
    // The program's string form: i32 size including the NUL, then the text and the NUL.
    Bytes& Str(const std::string& text) {
        // An empty text is a bare zero length without a NUL, whereas "abc" becomes the length 4
        // followed by four bytes.
        if (text.empty())
            return I32(0);
        I32(int32_t(text.size() + 1));
        return Raw(text.c_str(), text.size() + 1);
    }
    // Writes the text and its NUL with no length in front, unlike Str.
    Bytes& Text(const std::string& text) { return Raw(text.c_str(), text.size() + 1); }
    Bytes& Append(const Bytes& other) {
        data.insert(data.end(), other.data.begin(), other.data.end());
        return *this;
    }
    Bytes& Raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
        return *this;
    }
    std::string AsString() const { return std::string(data.begin(), data.end()); }
    std::vector<uint8_t> data;
};

// A 3DS chunk: id, length including the header, then the body.
inline Bytes Chunk(uint16_t id, const Bytes& body) {
    Bytes chunk;
    // The 6 is the header itself, two bytes of id and four of length, so an empty body gives a
    // length of 6.
    chunk.U16(id).U32(uint32_t(body.data.size() + 6)).Append(body);
    return chunk;
}

// Joins sibling chunks into one run that can serve as the body of a parent chunk, whose length
// then covers them all.
inline Bytes Chunks(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.Append(part);
    return all;
}

// An untextured or textured SOB material record with its tag.
struct SobMaterial {
    std::string texture = "none";
    float alpha = 1.0f;
    float illumination = 0.0f;
    int ambient[3] = {10, 10, 10};
    int diffuse[3] = {200, 100, 50};
    int specular[3] = {0, 0, 0};
    float power = 5.0f;
    uint8_t twoSided = 0;
};

struct SobFace {
    // The two index triples are separate: v picks from the positions and a from the attribute
    // records, which SobFile writes one per entry in colors.
    int v[3];
    int a[3];
    int group = 0;
    int material = 0;
};

// The defaults describe a flat square 10 units wide, made of two triangles that share the edge
// between points 1 and 2. Build checks nothing, so the indices in faces and groupFaces have to be
// kept in step when the lists change, and a test can also write inconsistent data on purpose.
struct SobFile {
    int version = 1;
    std::vector<SobMaterial> materials{SobMaterial{}};
    // Three floats per point, so these twelve make four points.
    std::vector<float> positions{0, 0, 0, 10, 0, 0, 0, 10, 0, 10, 10, 0};
    std::vector<std::array<int, 3>> colors{
        {100, 100, 100}, {100, 100, 100}, {100, 100, 100}, {100, 100, 100}};
    std::vector<SobFace> faces{{{0, 1, 2}, {0, 1, 2}, 0, 0}, {{1, 3, 2}, {1, 3, 2}, 0, 0}};
    // Indices into faces; both triangles belong to the single group written below.
    std::vector<int> groupFaces{0, 1};
    int groupValue = 7;

    // Writes the sections in a fixed order, each list preceded by its count. The version decides
    // which optional fields appear: 0 leaves out the version tag and the pair after it but has the
    // three extra integers after "body", 1 has the tag and the pair but not those three, and 2 has
    // all of them.
    Bytes Build() const {
        Bytes b;
        b.Str("BeginModel");
        b.I32(1).I32(8).Str("Header");
        b.I32(int32_t(materials.size()));
        for (const SobMaterial& m : materials) {
            b.I32(0).I32(2).Str("Material");
            b.Str(m.texture).F32(m.alpha).F32(m.illumination).I32(0);
            for (int c : m.ambient)
                b.I32(c);
            for (int c : m.diffuse)
                b.I32(c);
            for (int c : m.specular)
                b.I32(c);
            b.F32(m.power).U8(m.twoSided);
        }
        b.I32(1).I32(7).Str("Geometry");
        b.I32(0);
        if (version == 0)
            b.I32(0).I32(0).Str("fixture");
        else
            b.I32(0).I32(0).Str("Version").I32(version).Str("fixture");
        // Tied to the same condition as the version tag for versions 0 and up; both parts must
        // change together.
        if (version > 0)
            b.I32(11).I32(12);
        // The count is in points, not floats: 12 floats are written as 4.
        b.I32(int32_t(positions.size() / 3));
        for (float p : positions)
            b.F32(p);
        b.I32(int32_t(colors.size()));
        // Only the three colour integers vary between the records; the six floats before them are
        // the same in each.
        for (const auto& c : colors)
            b.F32(0).F32(0).F32(1).F32(0.25f).F32(0.75f).F32(0).I32(c[0]).I32(c[1]).I32(c[2]);
        b.I32(int32_t(faces.size()));
        for (const SobFace& f : faces)
            b.I32(f.v[0])
                .I32(f.v[1])
                .I32(f.v[2])
                .I32(f.a[0])
                .I32(f.a[1])
                .I32(f.a[2])
                .F32(0)
                .F32(0)
                .F32(1)
                .I32(f.group)
                .I32(f.material);
        b.I32(1);
        b.I32(0).Str("body");
        // Version 0 takes this branch as well, so the test is for "not 1" rather than "newer than
        // 1".
        if (version != 1)
            b.I32(2).I32(99).I32(98);
        b.I32(int32_t(groupFaces.size()));
        for (int f : groupFaces)
            b.I32(f);
        // Data after the group's face list, so a reader that miscounts an earlier field would end
        // up misaligned here.
        b.I32(groupValue).Str("trailing").I32(0);
        return b;
    }
};

// A scratch folder removed after the test.
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp replaces the X's in place with a unique suffix, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/qv-models-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    // Removes the folder with everything in it, so paths handed out by Path or Write are dead once
    // this object goes out of scope.
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    std::string Path(const std::string& name) const { return path_ + "/" + name; }
    std::string Write(const std::string& name, const Bytes& bytes) const {
        const std::string path = Path(name);
        // The name may contain subfolders, such as "a/b.sob"; they are created first, since
        // opening a file does not create them.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary that is flushed and closed at the end of the statement, so the
        // file is complete before its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data.data()),
                   std::streamsize(bytes.data.size()));
        return path;
    }
    const std::string& Root() const { return path_; }

private:
    std::string path_;
};

// The renderer on a recording device (hardware unless asked otherwise), with the log captured.
class ModelsTest : public renderer_test::RendererTest {
protected:
    void SetUp() override {
        // The base fixture has to be set up before the window is started. If the start fails, the
        // fatal assertion keeps the test body from running.
        RendererTest::SetUp();
        ASSERT_TRUE(StartWindowed(64, 64, 0));
    }
    static bool LogHas(const std::string& text) { return FindLogLine(text) >= 0; }
};

// A flat square of two triangles sharing an edge, positions 0..3, attributes 0..5.
inline void MakeTwoTriangles(ModelData& model) {
    // These calls only fill in existing slots, so the model must already have room for 4
    // positions, 6 attribute records and 2 faces.
    model.SetVertexXYZ(0, 0, 0, 0);
    model.SetVertexXYZ(1, 10, 0, 0);
    model.SetVertexXYZ(2, 0, 10, 0);
    model.SetVertexXYZ(3, 10, 10, 0);
    for (int a = 0; a < 6; ++a)
        model.GetVertexAttributes(a)->normal = Vector3(0, 0, 1);
    model.GetFace(0)->SetVertexIndices(0, 1, 2);
    model.GetFace(0)->SetAttributeIndices(0, 1, 2);
    // Points 1, 3, 2 turn the same way round as 0, 1, 2, so both faces get a normal in the same
    // direction. The faces share positions 1 and 2 but no attribute records, which is why six are
    // needed for four positions.
    model.GetFace(1)->SetVertexIndices(1, 3, 2);
    model.GetFace(1)->SetAttributeIndices(3, 4, 5);
    // The derived data comes last, since bounds and face normals are worked out from the positions
    // and indices set above.
    model.PointOwnersHere();
    model.ComputeBounds();
    model.CalculateFaceNormals();
}

// A mesh's triangle indices, to compare.
inline std::vector<uint16_t> Triangles(const Direct3DMesh& mesh) {
    // Copies the indices into a plain vector, which gtest can compare and print whatever container
    // the mesh uses.
    return {mesh.mTriangles.begin(), mesh.mTriangles.end()};
}

} // namespace models_test
