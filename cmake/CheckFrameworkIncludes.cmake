# Fails when a framework source (src/core, src/runtime) includes anything of ours beyond the
# framework itself and the engine layer's headers: the framework is a library the game sits on,
# never the other way round. Run by the build (cmake -P) before the framework compiles.
#   cmake -DSOURCE_DIR=... -DSTAMP=... -P CheckFrameworkIncludes.cmake
file(GLOB_RECURSE sources "${SOURCE_DIR}/src/core/*" "${SOURCE_DIR}/src/runtime/*")
set(problems "")
foreach(source ${sources})
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    if(NOT header MATCHES "^(core|runtime|platform)/" OR header MATCHES "^platform/sdl/")
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
      string(APPEND problems "\n  ${shown}: #include \"${header}\"")
    endif()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "the framework (src/core, src/runtime) may include only core/, runtime/ and "
                      "platform/ (not platform/sdl/) headers:${problems}")
endif()
file(TOUCH "${STAMP}")
