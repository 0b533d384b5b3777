# The weapons' and gore's models (ShotModels.cpp): each at three levels of detail and under its
# bare name.
foreach(model weapons/missile weapons/laserbolt gibs/greenchunk gibs/bluechunk gibs/redchunk
        gibs/humanchunk)
    foreach(level "" 0 1 2)
        list(APPEND QV_MKDEMO_OUTPUTS ${QV_GAME_DIR}/Models/${model}${level}.sob)
    endforeach()
endforeach()
