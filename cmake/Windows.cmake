# What the Windows build adds to the programs: glyphsmith.exe is a GUI program, and both
# carry the program's icon, a version resource and a manifest.
# Included at the end of the top-level CMakeLists.txt.
enable_language(RC)
find_program(ICOTOOL icotool REQUIRED)

# The icon, made from the PNGs the art code drew (resources/art); the largest is kept
# as PNG inside the .ico, as Windows expects of a 256 px picture.
set(icon_dir ${CMAKE_SOURCE_DIR}/resources/appicon)
set(windows_icon ${CMAKE_BINARY_DIR}/windows/glyphsmith.ico)
set(icon_sizes 16 32 48 128)
list(TRANSFORM icon_sizes PREPEND ${icon_dir}/glyphsmith- OUTPUT_VARIABLE icon_pictures)
list(TRANSFORM icon_pictures APPEND .png)
add_custom_command(OUTPUT ${windows_icon}
  COMMAND ${ICOTOOL} --create --output=${windows_icon} ${icon_pictures} --raw=${icon_dir}/glyphsmith-256.png
  DEPENDS ${icon_pictures} ${icon_dir}/glyphsmith-256.png
  COMMENT "Making the program's Windows icon")
add_custom_target(windows-icon DEPENDS ${windows_icon})

# The copyright line of the program's terms.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/copyright.in copyright_line REGEX "^Copyright " LIMIT_COUNT 1)
string(CONFIGURE "${copyright_line}" GLYPHSMITH_COPYRIGHT @ONLY)

# The version as Windows numbers it: 2.04 is 2,4,0,0.
math(EXPR version_major "${PROJECT_VERSION_MAJOR}")
math(EXPR version_minor "${PROJECT_VERSION_MINOR}")

# RESOURCE_NAME, RESOURCE_DESCRIPTION and RESOURCE_FILE fill the script's blanks.
function(glyphsmith_windows_resources target description)
  set(RESOURCE_NAME ${target})
  set(RESOURCE_DESCRIPTION ${description})
  set(rc ${CMAKE_BINARY_DIR}/windows/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES
    OBJECT_DEPENDS "${windows_icon};${CMAKE_SOURCE_DIR}/packaging/windows/program.manifest")
  add_dependencies(${target} windows-icon)
endfunction()

# Every program that links the engine matches regular expressions without JIT (the file
# says why); as a source of each program, not of the library, so that no link leaves it out.
target_sources(glyphsmith_core INTERFACE ${CMAKE_SOURCE_DIR}/src/core/base/RegexWithoutJit.cpp)

glyphsmith_windows_resources(glyphsmith-cli "Glyphsmith command line")
if(GLYPHSMITH_BUILD_GUI)
  glyphsmith_windows_resources(glyphsmith "Glyphsmith")
  set_target_properties(glyphsmith PROPERTIES WIN32_EXECUTABLE TRUE)
endif()
