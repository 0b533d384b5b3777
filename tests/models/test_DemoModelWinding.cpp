// Every model the build writes into the game folder is made of closed surfaces whose triangles
// turn counter-clockwise seen from outside, so that the object pass can cull back faces: each
// edge is walked once in each direction and every closed shell encloses a positive volume.
// Two-sided materials (the tree's leaves, the mothership's fins) are single sheets and exempt.

#include "ModelTestSupport.h"

#include "common/renderer/Material.h"
#include "models/ModelDataManager.h"
#include "models/PozReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <numeric>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace models_test;

namespace {

// Positions are welded by value: a box's sides and a cylinder's caps have corners of their own.
using Point = std::tuple<float, float, float>;

struct Shells {
    std::vector<int> parent; // union-find over welded corners
    int Root(int k) {
        while (parent[size_t(k)] != k)
            k = parent[size_t(k)] = parent[size_t(parent[size_t(k)])];
        return k;
    }
};

// What is wrong with the single-sided faces of one model, or empty.
std::string WindingFaults(const ModelData& model) {
    std::map<Point, int> welded;
    std::vector<Vector3> corners;
    auto weld = [&](const Vector3& p) {
        const auto [it, added] = welded.emplace(Point(p.x, p.y, p.z), int(corners.size()));
        if (added)
            corners.push_back(p);
        return it->second;
    };
    std::vector<std::array<int, 3>> triangles;
    for (int f = 0; f < model.mFaces.GetCount(); ++f) {
        const Face& face = model.mFaces.GetData()[f];
        const Material* material = face.GetMaterial();
        if (material && material->mTwoSided)
            continue;
        triangles.push_back({weld(face.GetCornerPosition(0)), weld(face.GetCornerPosition(1)),
                             weld(face.GetCornerPosition(2))});
    }
    if (triangles.empty())
        return "no single-sided faces";

    std::map<std::pair<int, int>, int> edges; // a -> b walked minus b -> a walked
    Shells shells{std::vector<int>(corners.size())};
    std::iota(shells.parent.begin(), shells.parent.end(), 0);
    for (const auto& t : triangles)
        for (int c = 0; c < 3; ++c) {
            const int a = t[size_t(c)], b = t[size_t((c + 1) % 3)];
            edges[{std::min(a, b), std::max(a, b)}] += a < b ? 1 : -1;
            shells.parent[size_t(shells.Root(a))] = shells.Root(b);
        }
    int unbalanced = 0;
    for (const auto& [edge, balance] : edges)
        unbalanced += balance != 0;
    if (unbalanced)
        return std::to_string(unbalanced) + " of " + std::to_string(edges.size()) +
               " edges are not walked once each way (open, or wound both ways)";

    std::map<int, double> volume; // six times each shell's signed volume
    for (const auto& t : triangles) {
        const Vector3 &p = corners[size_t(t[0])], &q = corners[size_t(t[1])],
                      &r = corners[size_t(t[2])];
        volume[shells.Root(t[0])] += double(p.Dot(CrossProduct(q, r)));
    }
    int inward = 0;
    for (const auto& [shell, sixfold] : volume)
        inward += sixfold <= 0.0;
    if (inward)
        return std::to_string(inward) + " of " + std::to_string(volume.size()) +
               " shells are wound inward";
    return "";
}

std::vector<std::filesystem::path> GeneratedModels(const char* extension) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("game/Models"))
        if (entry.path().extension() == extension)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

using DemoModelWinding = ModelsTest;

TEST_F(DemoModelWinding, SkinnedModelsAreClosedAndWoundOutward) {
    const auto files = GeneratedModels(".poz");
    ASSERT_GE(files.size(), 30u) << "run from the build folder";
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        PozReader reader(1, nullptr);
        BoneTable bones{String(), nullptr, 255};
        ASSERT_TRUE(reader.ReadPozModel((file.parent_path().string() + "/").c_str(),
                                        file.filename().string().c_str(), &bones, 0, 1, true));
        EXPECT_EQ(WindingFaults(*reader.GetModel()), "");
    }
}

TEST_F(DemoModelWinding, StaticModelsAreClosedAndWoundOutward) {
    const auto files = GeneratedModels(".sob");
    ASSERT_GE(files.size(), 40u) << "run from the build folder";
    ModelDataManager manager;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const ModelData* model = manager.LoadSob(file.string().c_str());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(WindingFaults(*model), "");
    }
}

// The check itself: a closed box passes; one face turned round, a missing face or a box
// turned inside out do not.
TEST_F(DemoModelWinding, TheCheckFindsOpenAndTurnedSurfaces) {
    struct Case {
        const char* name;
        int turned;  // face index to turn round, -1 none
        int dropped; // face index to leave out, -1 none
        bool inside; // every face turned
        bool sound;
    } cases[] = {{"closed", -1, -1, false, true},
                 {"one face turned", 3, -1, false, false},
                 {"one face missing", -1, 5, false, false},
                 {"inside out", -1, -1, true, false}};
    static const int kCorners[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6},
                                        {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3},
                                        {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (const Case& c : cases) {
        ModelData box;
        for (int k = 0; k < 8; ++k)
            box.SetVertexXYZ(k, (k & 1) ? 1.0f : -1.0f, (k & 2) ? 1.0f : -1.0f,
                             (k & 4) ? 1.0f : -1.0f);
        int faces = 0;
        for (int f = 0; f < 12; ++f) {
            if (f == c.dropped)
                continue;
            const int* k = kCorners[f];
            const bool turn = c.inside || f == c.turned;
            box.GetFace(faces++)->SetVertexIndices(k[0], turn ? k[2] : k[1], turn ? k[1] : k[2]);
        }
        box.PointOwnersHere();
        EXPECT_EQ(WindingFaults(box).empty(), c.sound) << c.name << ": " << WindingFaults(box);
    }
}

} // namespace
