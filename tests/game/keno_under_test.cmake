# The game module once more, with its main renamed: the unit tests link the game's routines and
# state but bring GoogleTest's main, and a second main would clash with it. The program's own
# `keno` objects cannot be reused for that, since they define main.
file(GLOB game_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/*.CPP)
add_library(keno_under_test OBJECT ${game_sources})
target_compile_definitions(keno_under_test PRIVATE main=keno_main)
target_include_directories(keno_under_test PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(keno_under_test PUBLIC blaster cutil graphics host)

