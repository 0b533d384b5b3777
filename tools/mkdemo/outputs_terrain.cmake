# The demo terrain and the pictures that go with it (TerrainGenerator.cpp).
list(APPEND QV_MKDEMO_OUTPUTS
    ${QV_GAME_DIR}/Terrain/demo.ter
    ${QV_GAME_DIR}/Terrain/demo.tmap
    ${QV_GAME_DIR}/Bitmaps/terrain.cxp
    ${QV_GAME_DIR}/Bitmaps/clouds.bmp
    ${QV_GAME_DIR}/Bitmaps/water.bmp
    ${QV_GAME_DIR}/Scenarios/demo.bmp)
