# The scenery models: each at three levels of detail and under its bare name.
foreach(model rock boulder tree crystal relic fountain mothership)
    foreach(level "" 0 1 2)
        list(APPEND QV_MKDEMO_OUTPUTS ${QV_GAME_DIR}/Models/${model}${level}.sob)
    endforeach()
endforeach()

# The fountain's skinned basin, its motions and caches (FountainModel.cpp, CreatureCaches.cpp).
set(folder ${QV_GAME_DIR}/Models/Fountain)
list(APPEND QV_MKDEMO_OUTPUTS ${folder}/basin.SKL)
foreach(level "" 1 2)
    list(APPEND QV_MKDEMO_OUTPUTS ${folder}/basin${level}.poz ${folder}/basin${level}.CRP)
endforeach()
foreach(action erupt collapse drain)
    list(APPEND QV_MKDEMO_OUTPUTS ${folder}/basin_${action}.mot ${folder}/basin_${action}.DAM)
endforeach()
