# Project-wide build helpers: one static library per folder of src/, one test program per
# folder of tests/, warnings on, one shared precompiled header.

set(XELPA_WARNINGS -Wall -Wextra)

# One precompiled header for the whole build: the standard, Qt Core and Qt Widgets headers most
# units use, compiled once by the object library xelpa_pch and reused by every library, the
# module, the host, the test programs and the benchmarks (xelpa_use_pch).
set(XELPA_PCH
  <algorithm> <functional> <map> <memory> <optional> <stdexcept> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QObject> <QPointer> <QString> <QStringList>
  <QVariant>
  <QAction> <QApplication> <QDialog> <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QPlainTextEdit>
  <QPushButton> <QToolBar> <QToolButton> <QVBoxLayout> <QWidget>)

# The compiler takes a precompiled header only where every macro defined when it was made is
# defined alike, and with the same code-generation flags. So it is made with what every target
# has, Qt Core's flags and macros (-fPIC, QT_CORE_LIB), and only the include folders of the
# widget headers; macros a target adds (QT_WIDGETS_LIB, QT_TESTLIB_LIB, ...) do not appear in it.
set(XELPA_PCH_INCLUDES
  $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/xelpa_pch.cpp CONTENT "// Compiles the shared precompiled header.\n")
add_library(xelpa_pch OBJECT ${CMAKE_BINARY_DIR}/xelpa_pch.cpp)
target_link_libraries(xelpa_pch PRIVATE Qt6::Core)
target_include_directories(xelpa_pch SYSTEM PRIVATE ${XELPA_PCH_INCLUDES})
target_compile_options(xelpa_pch PRIVATE ${XELPA_WARNINGS})
target_precompile_headers(xelpa_pch PRIVATE ${XELPA_PCH})

# xelpa_use_pch(TARGET): the target compiles with the shared precompiled header: as
# position-independent code (an executable is still linked as a position-independent
# executable), seeing the headers the precompiled header was made from.
function(xelpa_use_pch target)
  target_precompile_headers(${target} REUSE_FROM xelpa_pch)
  target_include_directories(${target} SYSTEM PRIVATE ${XELPA_PCH_INCLUDES})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    # Otherwise compiled with -fPIE, which the precompiled header was not.
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  endif()
endfunction()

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
  xelpa_use_pch(${name})
  # Each .ui becomes the target's private ui_<name>.h; promoted controls name their headers from src/.
  set_target_properties(${name} PROPERTIES AUTOUIC ON)
endfunction()

# xelpa_test(NAME [SHARDS N] [DEPS ...]): one GoogleTest program from every source in the current
# folder, registered with CTest as one test, or as N tests that each run a shard of its cases
# (GoogleTest's own sharding), so that a large program's wall time falls with the cores. Each
# process gets a fresh database of its own from the shared main.
function(xelpa_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${XELPA_WARNINGS})
  target_link_libraries(${name} PRIVATE test_support ${ARG_DEPS})
  xelpa_use_pch(${name})
  # Each .ui becomes the target's private ui_<name>.h; promoted controls name their headers from src/.
  set_target_properties(${name} PROPERTIES AUTOUIC ON)
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 900)
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${name}_${i} COMMAND ${name})
    set_tests_properties(${name}_${i} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i}"
      TIMEOUT 900)
  endforeach()
endfunction()
