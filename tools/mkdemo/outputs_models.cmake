# The scenery models: each at three levels of detail and under its bare name.
foreach(model rock boulder tree crystal relic fountain mothership)
    foreach(level "" 0 1 2)
        list(APPEND QV_MKDEMO_OUTPUTS ${QV_GAME_DIR}/Models/${model}${level}.sob)
    endforeach()
endforeach()
