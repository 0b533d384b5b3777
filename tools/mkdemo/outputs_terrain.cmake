# The demo terrain and the pictures that go with it (TerrainGenerator.cpp).
list(APPEND QV_MKDEMO_OUTPUTS
    ${QV_GAME_DIR}/Terrain/demo.ter
    ${QV_GAME_DIR}/Terrain/demo.tmap
    ${QV_GAME_DIR}/bitmaps/terrain.cxp
    ${QV_GAME_DIR}/bitmaps/clouds.bmp
    ${QV_GAME_DIR}/bitmaps/water.bmp
    ${QV_GAME_DIR}/Scenarios/demo.bmp)
