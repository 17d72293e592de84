# The editor's icon files and spinner bitmap, drawn by our own generator into the
# runnable folder's icon folder.
add_executable(icongen ${CMAKE_CURRENT_LIST_DIR}/icongen.cpp)
set_target_properties(icongen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(icon_names left right up dn ot film invalid ko oke sup sdn warn plus minus ok)
set(icon_outputs ${RUN_DIR}/ico/dvojsipka.bmp)
foreach(name ${icon_names})
  list(APPEND icon_outputs ${RUN_DIR}/ico/${name}.ico)
endforeach()

add_custom_command(
  OUTPUT ${icon_outputs}
  COMMAND icongen ${RUN_DIR}/ico
  DEPENDS icongen
  COMMENT "Drawing the editor's icons"
  VERBATIM)
add_custom_target(icons ALL DEPENDS ${icon_outputs})

# The editor model's tests load every shipped icon, the platform's the spinner bitmap; the test
# targets are made after this file is read, so the dependency is added once the whole tree is
# known.
function(icons_before_model_tests)
  foreach(tests test_editor_model test_platform)
    if(TARGET ${tests})
      add_dependencies(${tests} icons)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL icons_before_model_tests)
