# The effect textures named by the hand-written lists in data/bitmaps/SFX/.
foreach(name fxglow.tga fxglowk.bmp fxspark.bmp fxspark1.bmp fxspark2.bmp fxspark3.bmp)
    list(APPEND QV_MKDEMO_OUTPUTS ${QV_GAME_DIR}/bitmaps/SFX/${name})
endforeach()
