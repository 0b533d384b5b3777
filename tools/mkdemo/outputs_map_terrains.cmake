# The ground and map pictures of the campaign's missions and the network map (MapTerrains.cpp).
foreach(map tellmar marsh springs)
    list(APPEND QV_MKDEMO_OUTPUTS ${QV_GAME_DIR}/Terrain/${map}.ter ${QV_GAME_DIR}/Terrain/${map}.tmap)
endforeach()
list(APPEND QV_MKDEMO_OUTPUTS
    ${QV_GAME_DIR}/Campaign/Mission01.bmp
    ${QV_GAME_DIR}/Campaign/Mission02.bmp
    ${QV_GAME_DIR}/Scenarios/Four_Springs.bmp
    ${QV_GAME_DIR}/bitmaps/640x480/Four_SpringsMap.bmp
    ${QV_GAME_DIR}/bitmaps/320x240/Four_SpringsMap.bmp)
