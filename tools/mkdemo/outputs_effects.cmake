# The effect textures named by the hand-written lists in data/Bitmaps/SFX/.
foreach(name fxglow.tga fxglowk.bmp fxspark.bmp fxspark1.bmp fxspark2.bmp fxspark3.bmp)
    list(APPEND QV_MKDEMO_OUTPUTS ${QV_GAME_DIR}/Bitmaps/SFX/${name})
endforeach()
