# The built-in code page 437 fonts, generated from the distribution's console fonts
# (package console-data), and the bold caption font copied into the runnable folder
# (package fonts-liberation).
find_package(ZLIB REQUIRED)

set(CONSOLE_FONTS_DIR /usr/share/consolefonts CACHE PATH "Folder of the console fonts (console-data)")
set(CAPTION_FONT_SOURCE /usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf
    CACHE FILEPATH "Bold sans TrueType font copied into the runnable folder as arial.ttf")

set(console_fonts
  ${CONSOLE_FONTS_DIR}/default8x16.psf.gz
  ${CONSOLE_FONTS_DIR}/cp865-8x14.psf.gz
  ${CONSOLE_FONTS_DIR}/cp865-8x8.psf.gz)
foreach(font ${console_fonts})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "Console font ${font} is missing: install the Debian package console-data "
                        "(scripts/setup does), or set CONSOLE_FONTS_DIR to a folder that has it.")
  endif()
endforeach()
if(NOT EXISTS ${CAPTION_FONT_SOURCE})
  message(FATAL_ERROR "Caption font ${CAPTION_FONT_SOURCE} is missing: install the Debian package "
                      "fonts-liberation (scripts/setup does), or set CAPTION_FONT_SOURCE.")
endif()

add_executable(fontgen ${CMAKE_CURRENT_LIST_DIR}/fontgen.cpp)
set_target_properties(fontgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
target_link_libraries(fontgen PRIVATE ZLIB::ZLIB)

set(cp437_fonts_source ${CMAKE_BINARY_DIR}/generated/cp437_fonts.cpp)
add_custom_command(
  OUTPUT ${cp437_fonts_source}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND fontgen ${CONSOLE_FONTS_DIR} ${cp437_fonts_source}
  DEPENDS fontgen ${console_fonts}
  COMMENT "Generating the code page 437 bitmap fonts"
  VERBATIM)

add_custom_command(
  OUTPUT ${RUN_DIR}/arial.ttf
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CAPTION_FONT_SOURCE} ${RUN_DIR}/arial.ttf
  DEPENDS ${CAPTION_FONT_SOURCE}
  COMMENT "Copying the caption font into the runnable folder"
  VERBATIM)
add_custom_target(caption_font ALL DEPENDS ${RUN_DIR}/arial.ttf)

# Linked into the platform library; building it also puts the caption font in place, so
# every program and test that uses the platform finds it.
add_library(platform_fonts_data OBJECT ${cp437_fonts_source})
target_include_directories(platform_fonts_data PRIVATE ${CMAKE_SOURCE_DIR})
add_dependencies(platform_fonts_data caption_font)
