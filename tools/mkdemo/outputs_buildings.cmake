# The buildings' models: each at three levels of detail and under its bare name
# (BuildingModels.cpp).
foreach(model hive animaplant storage gcritbld rcritbld guntower mine)
    foreach(level "" 0 1 2)
        list(APPEND QV_MKDEMO_OUTPUTS ${QV_GAME_DIR}/Models/${model}${level}.sob)
    endforeach()
endforeach()
