# The viewer's demo content: textures drawn by our own generator and the two demo maps,
# written with the editor's SaveMap. The generator links the editor model, which exists only
# once editor/ has been read, so viewer/CMakeLists.txt includes this file again after it;
# the pass from tools/ (too early) returns at once.
if(NOT TARGET editor_model OR TARGET demogen)
  return()
endif()

add_executable(demogen ${CMAKE_CURRENT_LIST_DIR}/demogen.cpp)
set_target_properties(demogen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
target_include_directories(demogen SYSTEM PRIVATE ${STB_INCLUDE_DIR})
target_link_libraries(demogen PRIVATE editor_model mapfile platform)

set(demo_outputs
  ${RUN_DIR}/map/b003.map ${RUN_DIR}/map/demo000.map
  ${RUN_DIR}/textures/bricks.png ${RUN_DIR}/textures/tiles.png ${RUN_DIR}/textures/stone.jpg
  ${RUN_DIR}/textures/metal.jpg ${RUN_DIR}/textures/planks.bmp)
add_custom_command(
  OUTPUT ${demo_outputs}
  COMMAND demogen ${RUN_DIR}
  DEPENDS demogen
  COMMENT "Drawing the demo textures and writing the demo maps"
  VERBATIM)
add_custom_target(demo_content ALL DEPENDS ${demo_outputs})

# A 999 by 999 map for measuring the editor at rest with the largest map loaded.
add_executable(largemap ${CMAKE_CURRENT_LIST_DIR}/largemap.cpp)
set_target_properties(largemap PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
target_link_libraries(largemap PRIVATE editor_model mapfile platform)

# A map of large noise textures for measuring the viewer's memory and start (viewer_textures.sh).
find_package(PNG REQUIRED)
add_executable(texturemap ${CMAKE_CURRENT_LIST_DIR}/texturemap.cpp)
set_target_properties(texturemap PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
target_link_libraries(texturemap PRIVATE mapfile platform PNG::PNG)
