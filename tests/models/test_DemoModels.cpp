// The demo scenery models that mkdemo writes into the game folder load through the manager,
// with normals that agree with their faces.

#include "ModelTestSupport.h"

#include "models/ModelDataManager.h"
#include "models/StaticModel.h"

using namespace models_test;

namespace {

using DemoModelsTest = ModelsTest;

TEST_F(DemoModelsTest, EveryLevelOfEveryModelLoadsWithOutwardNormals) {
    ModelDataManager manager;
    for (const char* name :
         {"rock", "boulder", "tree", "crystal", "relic", "fountain", "mothership"}) {
        // Starts above any real face count, so level "0" passes the first comparison, and starts
        // again for each name because counts are compared only within one model.
        int previousFaces = 1 << 30;
        // The empty suffix names the plain file, such as rock.sob, which must load and pass the
        // same checks as the numbered levels.
        for (const char* level : {"0", "1", "2", ""}) {
            const std::string file = std::string("game\\Models\\") + name + level + ".sob";
            SCOPED_TRACE(file);
            StaticModel* model = manager.GetStaticModel(file.c_str());
            ASSERT_NE(model, nullptr);
            // The manager is asked here by bare name, without folder or extension:
            // game\Models\rock0.sob is found as "rock0". The load above has to come first.
            ModelData* data = manager.Find((std::string(name) + level).c_str());
            ASSERT_NE(data, nullptr);
            EXPECT_TRUE(data->IndicesAreValid());
            EXPECT_FALSE(model->OpaqueMeshes().empty());
            // The plain file has no place in the order of detail, so it is left out; between
            // numbered levels an equal count fails too.
            if (*level) {
                EXPECT_LT(data->mFaces.GetCount(), previousFaces) << "each level is coarser";
                previousFaces = data->mFaces.GetCount();
            }
            for (int f = 0; f < data->mFaces.GetCount(); ++f) {
                Face& face = data->mFaces[f];
                const Vector3 stored = face.normal;
                Vector3 computed;
                face.CalculateNormal(computed);
                ASSERT_EQ(stored, computed) << "face " << f;
                // A smooth normal on a lumpy rock may lean a little past a thin face.
                for (int c = 0; c < 3; ++c) {
                    // For unit vectors, -0.1 allows an angle of up to about 96 degrees.
                    ASSERT_GT(face.GetCornerNormal(c).Dot(computed), -0.1f) << "face " << f;
                    ASSERT_NEAR(face.GetCornerNormal(c).Length(), 1.0f, 1e-4) << "face " << f;
                }
            }
        }
    }
}

TEST_F(DemoModelsTest, TheCrystalAndTheFountainWaterDrawInTheTranslucentPass) {
    ModelDataManager manager;
    for (const char* name : {"game\\Models\\crystal0.sob", "game\\Models\\fountain1.sob"}) {
        StaticModel* model = manager.GetStaticModel(name);
        ASSERT_NE(model, nullptr);
        // The flag and the mesh list must agree. The test above also wants opaque meshes in these
        // same files, so one model can fill both lists.
        EXPECT_TRUE(model->mTranslucent) << name;
        EXPECT_FALSE(model->TranslucentMeshes().empty()) << name;
    }
}

} // namespace
