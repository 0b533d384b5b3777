# The information window's four edges at both screen sizes (InfoWindowBorders.cpp).
foreach(size 640x480 320x240)
    foreach(n 1 2 3 4)
        list(APPEND QV_MKDEMO_OUTPUTS ${QV_GAME_DIR}/bitmaps/${size}/bigmapborder${n}.bmp)
    endforeach()
endforeach()
