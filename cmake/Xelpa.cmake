# Project-wide build helpers: one static library per folder of src/, one test program per
# folder of tests/, warnings on, the common headers, unity builds of the libraries.

set(XELPA_WARNINGS -Wall -Wextra)

# The headers most units use (the standard, Qt Core and Qt Widgets), seen by every unit of the
# build, the module, the host, the test programs and the benchmarks (xelpa_use_pch).
set(XELPA_COMMON_HEADERS
  <algorithm> <functional> <map> <memory> <optional> <stdexcept> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QObject> <QPointer> <QString> <QStringList>
  <QVariant>
  <QAction> <QApplication> <QDialog> <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QPlainTextEdit>
  <QPushButton> <QToolBar> <QToolButton> <QVBoxLayout> <QWidget>)
set(XELPA_PCH_INCLUDES
  $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>)

# The common headers are compiled once, as a precompiled header that every target reuses, and the
# units of a library are compiled in batches (unity builds), so that what those headers cost is
# paid once per batch instead of once per file. Measured (docs/build.md): with batches the
# precompiled header saves little, so XELPA_PRECOMPILED_HEADER=OFF (the headers simply included in
# every unit) stays available for comparing the two.
option(XELPA_PRECOMPILED_HEADER "Compile the common headers once, as a precompiled header" ON)
option(XELPA_UNITY "Compile the sources of each library in batches (unity builds)" ON)
set(XELPA_UNITY_BATCH 8 CACHE STRING "Sources per batch of a unity build")

# Sources kept out of the batches: each defines a file-local helper (an anonymous namespace or
# static name) that another source of its folder (or a header they include) defines too, which
# would clash in one batch; or whose class holds a member of a file-local type, which GCC warns
# about (-Wsubobject-linkage) when the source is included in a batch.
# A file named here compiles on its own, as without unity builds; paths are relative to src/.
set(XELPA_UNITY_SKIP
  platform/db/PgValue.cpp
  platform/db/SetApply.cpp
  platform/ui/ScriptedDialogs.cpp
  framework/U_FiltroGlobal.cpp
  framework/U_FiltroGlobal2.cpp
  framework/U_PesquisaGlobal.cpp
  inbound_invoice/RegrasCabecalhoNota.cpp
  inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Documentos.cpp
  inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Fechamento.cpp
  inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Protocolo.cpp
  inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Referencias.cpp
  inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Transporte.cpp
  inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Tributacao.cpp
  inbound_invoice/U_Nota_entrada_Detalhe_Documento_Referenciados_Novo.cpp
  invoice_items/ConsultasItem.cpp
  invoice_items/CustoItemEntrada.cpp
  invoice_items/CaixasLiberacao.cpp
  invoice_items/U_MsgRegraNaoLocalizada.cpp
  invoice_items/DistribuicaoItemEntrada.cpp
  invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_Impostos.cpp
  invoice_items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.cpp
  invoice_items/RegraImpostoItem.cpp
  invoice_items/ValidaTributacaoItem.cpp)

if(XELPA_PRECOMPILED_HEADER)
  # The compiler takes a precompiled header only where every macro defined when it was made is
  # defined alike, and with the same code-generation flags. So it is made with what every target
  # has, Qt Core's flags and macros (-fPIC, QT_CORE_LIB), and only the include folders of the
  # widget headers; macros a target adds (QT_WIDGETS_LIB, QT_TESTLIB_LIB, ...) do not appear in it.
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/xelpa_pch.cpp CONTENT "// Compiles the shared precompiled header.\n")
  add_library(xelpa_pch OBJECT ${CMAKE_BINARY_DIR}/xelpa_pch.cpp)
  target_link_libraries(xelpa_pch PRIVATE Qt6::Core)
  target_include_directories(xelpa_pch SYSTEM PRIVATE ${XELPA_PCH_INCLUDES})
  target_compile_options(xelpa_pch PRIVATE ${XELPA_WARNINGS})
  target_precompile_headers(xelpa_pch PRIVATE ${XELPA_COMMON_HEADERS})
else()
  set(common "// Generated: the headers every unit sees (XELPA_COMMON_HEADERS in cmake/Xelpa.cmake).\n#pragma once\n")
  foreach(header ${XELPA_COMMON_HEADERS})
    string(APPEND common "#include ${header}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/xelpa_common.h CONTENT "${common}")
endif()

# xelpa_use_pch(TARGET): the target's units see the common headers (precompiled with XELPA_PRECOMPILED_HEADER):
# as position-independent code (an executable is still linked as a position-independent
# executable).
function(xelpa_use_pch target)
  target_include_directories(${target} SYSTEM PRIVATE ${XELPA_PCH_INCLUDES})
  if(XELPA_PRECOMPILED_HEADER)
    target_precompile_headers(${target} REUSE_FROM xelpa_pch)
  else()
    target_compile_options(${target} PRIVATE "SHELL:-include ${CMAKE_BINARY_DIR}/xelpa_common.h")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    # Otherwise compiled with -fPIE, which the precompiled header was not.
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  endif()
endfunction()

# xelpa_unity(TARGET [FOLDER DIR SKIP FILE...]): the target's sources compile in batches of
# XELPA_UNITY_BATCH (XELPA_UNITY), but for the files kept out: by default those XELPA_UNITY_SKIP
# names (relative to src/), or with FOLDER the SKIP files relative to DIR (a test program's folder).
function(xelpa_unity target)
  cmake_parse_arguments(ARG "" "FOLDER" "SKIP" ${ARGN})
  if(NOT XELPA_UNITY)
    return()
  endif()
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER ${CMAKE_SOURCE_DIR}/src)
    set(ARG_SKIP ${XELPA_UNITY_SKIP})
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${XELPA_UNITY_BATCH})
  foreach(skip ${ARG_SKIP})
    if(NOT EXISTS ${ARG_FOLDER}/${skip})
      # A moved or renamed file would otherwise join a batch unnoticed and clash there.
      message(FATAL_ERROR "The unity skip list names ${ARG_FOLDER}/${skip}, which does not exist: update the list")
    endif()
    set_source_files_properties(${ARG_FOLDER}/${skip} TARGET_DIRECTORY ${target}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# xelpa_library(NAME [NO_UNITY] [SUBFOLDERS] [EXCLUDE FOLDER...] [DEPS ...]): a static library from
# every source in the current folder, its screens' Qt Designer files (*.ui) included. SUBFOLDERS
# adds the sources of every sub-folder (a large form or a dialog family in a room of its own) but
# those named by EXCLUDE (a library of their own). NO_UNITY compiles each source on its own: for
# folders whose units each keep file-local tables under the same names (the print layouts' page
# maps).
function(xelpa_library name)
  cmake_parse_arguments(ARG "NO_UNITY;SUBFOLDERS" "" "DEPS;EXCLUDE" ${ARGN})
  set(folders ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_SUBFOLDERS)
    file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(child ${children})
      get_filename_component(child_name ${child} NAME)
      if(IS_DIRECTORY ${child} AND NOT child_name IN_LIST ARG_EXCLUDE)
        list(APPEND folders ${child})
      endif()
    endforeach()
  endif()
  set(srcs)
  set(cpps)
  foreach(folder ${folders})
    file(GLOB folder_srcs CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h ${folder}/*.ui)
    file(GLOB folder_cpps CONFIGURE_DEPENDS ${folder}/*.cpp)
    list(APPEND srcs ${folder_srcs})
    list(APPEND cpps ${folder_cpps})
  endforeach()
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
  if(NOT ARG_NO_UNITY)
    xelpa_unity(${name})
  endif()
  # Each .ui becomes the target's private ui_<name>.h; promoted controls name their headers from src/.
  set_target_properties(${name} PROPERTIES AUTOUIC ON)
endfunction()

# xelpa_test(NAME [SHARDS N] [UNITY_SKIP FILE...] [DEPS ...]): one GoogleTest program from every
# source in the current folder, registered with CTest as one test, or as N tests that each run a
# shard of its cases (GoogleTest's own sharding), so that a large program's wall time falls with
# the cores. Each process gets a fresh database of its own from the shared main. Its sources compile
# in batches like a library's; UNITY_SKIP names the files of the folder that compile alone (a
# file-local helper or fixture whose name another file of the folder uses too).
function(xelpa_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "UNITY_SKIP;DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${XELPA_WARNINGS})
  target_link_libraries(${name} PRIVATE test_support ${ARG_DEPS})
  xelpa_use_pch(${name})
  xelpa_unity(${name} FOLDER ${CMAKE_CURRENT_SOURCE_DIR} SKIP ${ARG_UNITY_SKIP})
  if(XELPA_UNITY)
    # A fixture in a file's anonymous namespace with its cases outside it: in a batch GCC takes the
    # file for a header and warns that the cases' classes have a base of internal linkage. Each
    # file is still compiled once, in one batch, so there is no second definition to differ.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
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
    # The shards are the longest tests: a first run (no timings kept yet) starts them first, so
    # that the short programs fill the cores around them instead of delaying them.
    set_tests_properties(${name}_${i} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i}"
      TIMEOUT 900 COST 1000)
  endforeach()
endfunction()
