# A cross-built Windows tree puts every program in bin/ beside the DLLs it
# loads (the MinGW runtime and Qt), since Windows looks for them first in the
# program's own folder; then the tests run under Wine with no path set up.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# The MinGW runtime's DLLs, from scripts/windows's list of what the Windows
# folder ships.
set(VORPASS_MINGW_DLLS "" CACHE STRING "The MinGW runtime DLLs copied beside the programs (set by scripts/windows)")
if(NOT VORPASS_MINGW_DLLS)
  message(FATAL_ERROR "VORPASS_MINGW_DLLS is empty: configure the Windows build through scripts/windows")
endif()
set(vorpass_runtime_dlls)
foreach(dll IN LISTS VORPASS_MINGW_DLLS)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "MinGW runtime ${dll} not found (${CMAKE_CXX_COMPILER})")
  endif()
  list(APPEND vorpass_runtime_dlls "${path}")
endforeach()

set(vorpass_qt_modules Core)
if(VORPASS_TESTS)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  list(APPEND vorpass_qt_modules Test)
endif()
if(NOT VORPASS_CORE_ONLY)
  list(APPEND vorpass_qt_modules Gui Widgets)
endif()
set(vorpass_qt_dlls)
foreach(module ${vorpass_qt_modules})
  list(APPEND vorpass_qt_dlls "$<TARGET_FILE:Qt6::${module}>")
endforeach()
# The window needs Qt's windows platform plugin (and its native style) in
# folders of their own beside the program.
set(vorpass_plugin_copies)
if(NOT VORPASS_CORE_ONLY)
  foreach(pair "platforms;QWindowsIntegrationPlugin" "styles;QWindowsVistaStylePlugin")
    list(GET pair 0 folder)
    list(GET pair 1 plugin)
    if(TARGET Qt6::${plugin})
      list(APPEND vorpass_plugin_copies
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:Qt6::${plugin}>"
                ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder})
    elseif(folder STREQUAL "platforms")
      message(FATAL_ERROR "Qt for Windows has no windows platform plugin (Qt6::${plugin})")
    endif()
  endforeach()
endif()

add_custom_target(windows_runtime ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${vorpass_runtime_dlls} ${vorpass_qt_dlls}
          ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  ${vorpass_plugin_copies}
  COMMENT "Copying the MinGW and Qt DLLs beside the programs"
  VERBATIM)
