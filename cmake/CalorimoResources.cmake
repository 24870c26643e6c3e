# calorimo_add_resources(TARGET QRC...): the pictures of Qt resource files
# compiled for TARGET, a static library, and handed on as an object to every
# program that links it, where they register themselves at start-up.
# Compiled into the static library itself, the registration would never run:
# nothing refers to it, so the linker would leave it out.
function(calorimo_add_resources target)
    set(resources ${target}_resources)
    add_library(${resources} OBJECT ${ARGN})
    set_target_properties(${resources} PROPERTIES AUTORCC ON AUTOMOC OFF AUTOUIC OFF)
    target_link_libraries(${resources} PRIVATE Qt6::Core)
    target_link_libraries(${target} INTERFACE $<TARGET_OBJECTS:${resources}>)
    add_dependencies(${target} ${resources})
endfunction()
