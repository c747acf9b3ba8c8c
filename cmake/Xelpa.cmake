# Project-wide build helpers: one static library per folder of src/, one test program per
# folder of tests/, warnings on, shared precompiled headers.

set(XELPA_WARNINGS -Wall -Wextra)

# Precompiled headers: the Qt Core and standard headers nearly every unit uses. Each target
# builds its own (flags differ between targets), which keeps the precompiled header valid.
set(XELPA_PCH <QString> <QStringList> <QVariant> <QDateTime> <QObject> <memory> <vector> <functional>
  <optional> <stdexcept> <map>)

# xelpa_library(NAME [DEPS ...]): a static library from every source in the current folder, its
# screens' Qt Designer files (*.ui) included.
function(xelpa_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  file(GLOB cpps CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT cpps)
    # A folder without sources yet: an interface library keeps its dependants building.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${XELPA_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE ${XELPA_PCH})
  # Each .ui becomes the target's private ui_<name>.h; promoted controls name their headers from src/.
  set_target_properties(${name} PROPERTIES AUTOUIC ON)
endfunction()

# xelpa_test(NAME [DEPS ...]): one GoogleTest program from every source in the current folder,
# registered with CTest as one test. The shared main gives it a fresh database.
function(xelpa_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${XELPA_WARNINGS})
  target_link_libraries(${name} PRIVATE test_support ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE ${XELPA_PCH})
  # Each .ui becomes the target's private ui_<name>.h; promoted controls name their headers from src/.
  set_target_properties(${name} PROPERTIES AUTOUIC ON)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 900)
endfunction()
