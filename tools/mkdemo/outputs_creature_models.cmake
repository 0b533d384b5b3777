# The creatures' skinned models at three levels of detail (CreatureModels.cpp).
foreach(creature crawler strider floater)
    string(SUBSTRING ${creature} 0 1 first)
    string(TOUPPER ${first} first)
    string(SUBSTRING ${creature} 1 -1 rest)
    foreach(level "" 1 2)
        list(APPEND QV_MKDEMO_OUTPUTS ${QV_GAME_DIR}/Models/${first}${rest}/${creature}${level}.poz)
    endforeach()
endforeach()
