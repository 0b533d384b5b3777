# The big map's fog tiles, map symbols and window fringe (BigMapPictures.cpp).
list(APPEND QV_MKDEMO_OUTPUTS
    ${QV_GAME_DIR}/bitmaps/fow.bmp
    ${QV_GAME_DIR}/bitmaps/mapicons.bmp
    ${QV_GAME_DIR}/bitmaps/640x480/bigmapfringe1.bmp
    ${QV_GAME_DIR}/bitmaps/320x240/bigmapfringe1.bmp)
