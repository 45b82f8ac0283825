# Faster builds: precompiled headers for the Qt-heavy targets, a faster linker and batched
# compiling of the libraries. None changes what is built; each can be switched to compare
# (-DQB_PCH=OFF, -DQB_FAST_LINKER=OFF, -DQB_UNITY=ON).

option(QB_PCH "Precompile the toolkit's headers in the larger targets" ON)
option(QB_FAST_LINKER "Link with lld where the compiler can use it" ON)
option(QB_UNITY "Compile the program's libraries in batches of files (see qb_unity)" OFF)

if(QB_FAST_LINKER AND NOT CMAKE_CROSSCOMPILING)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld QB_HAS_LLD)
  if(QB_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# The headers that most files of a layer include; a target's own headers never go here, so
# editing one recompiles only its includers.
set(QB_PCH_CORE <algorithm> <functional> <memory> <optional> <vector> <QDateTime> <QDir> <QFile>
  <QFileInfo> <QList> <QObject> <QPointer> <QString> <QStringList> <QTimer> <QUrl>
  <nlohmann/json.hpp>)
set(QB_PCH_VIEWS ${QB_PCH_CORE} <QApplication> <QHBoxLayout> <QKeyEvent> <QLabel> <QPainter>
  <QPainterPath> <QScrollArea> <QVBoxLayout> <QVariantAnimation> <QWidget>)
set(QB_PCH_TESTS ${QB_PCH_VIEWS} <QSignalSpy> <QTest> <gmock/gmock.h> <gtest/gtest.h>)

# qb_precompile(<target> CORE|VIEWS|TESTS)
function(qb_precompile target layer)
  if(QB_PCH)
    target_precompile_headers(${target} PRIVATE ${QB_PCH_${layer}})
  endif()
endfunction()

# qb_unity(<target>): the target's files compiled a batch at a time, so each batch parses the
# toolkit's headers and instantiates its templates once: a whole build is faster, an edit
# recompiles its file's whole batch. The files of one target therefore keep distinct names in
# their unnamed namespaces.
function(qb_unity target)
  if(QB_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

# qb_reuse_precompiled(<target> <from>): the same headers, compiled once, for a target built with
# exactly the same flags.
function(qb_reuse_precompiled target from)
  if(QB_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()

# qb_moc_only_if_needed(<target> <sources...>): the moc step (and its compiled output) only for a
# target whose sources declare a QObject class; most test programs declare none.
function(qb_moc_only_if_needed target)
  foreach(source IN LISTS ARGN)
    file(STRINGS ${source} declares REGEX "Q_OBJECT")
    if(declares)
      return()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()
