# The libraries and programs built with Qt, test code aside, reuse
# one set of precompiled Qt and standard headers, made once by a donor: each
# of their unity files otherwise parses the same Qt headers again, a fifth to
# a half of its compile in app/. Under clang only: GCC refuses a header set whose
# macros a target defines otherwise (the Qt modules it links). Included once
# every target is made; test code has its own set (tests/support).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  return()
endif()

add_library(wdlibpch_qt STATIC ${CMAKE_CURRENT_LIST_DIR}/LibPch.cpp)
target_link_libraries(wdlibpch_qt PRIVATE Qt6::Widgets)
set_target_properties(wdlibpch_qt PROPERTIES UNITY_BUILD OFF)
target_precompile_headers(wdlibpch_qt PRIVATE
  <algorithm> <atomic> <cstdint> <cstring> <functional> <map> <memory> <mutex> <set> <string>
  <vector>
  <QByteArray> <QDir> <QFile> <QFileInfo> <QImage> <QObject> <QSettings> <QString> <QStringList>
  <QTimer> <QApplication> <QCheckBox> <QComboBox> <QHBoxLayout> <QLabel> <QLineEdit>
  <QMouseEvent> <QPainter> <QPushButton> <QTableWidget> <QToolButton> <QVBoxLayout> <QWidget>)

# The targets made in dir and below it, test code and benchmarks aside.
function(wd_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    # Relative, so that no character of the clone's path counts as a pattern.
    file(RELATIVE_PATH below ${CMAKE_SOURCE_DIR} ${sub})
    if(NOT below MATCHES "^(tests|bench)(/|$)")
      wd_targets_below(${sub} more)
      list(APPEND targets ${more})
    endif()
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

wd_targets_below(${CMAKE_SOURCE_DIR} targets)
foreach(target IN LISTS targets)
  get_target_property(type ${target} TYPE)
  get_target_property(links ${target} LINK_LIBRARIES)
  get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  get_target_property(own ${target} PRECOMPILE_HEADERS)
  # A shared library's hidden symbols, or a fuzz target's instrumentation,
  # need a header set made so.
  get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
  get_target_property(options ${target} COMPILE_OPTIONS)
  set(fuzzed FALSE)
  if(options AND "-fsanitize=fuzzer" IN_LIST options)
    set(fuzzed TRUE)
  endif()
  if(target STREQUAL "wdlibpch_qt"
     OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
     OR NOT links OR "GTest::gtest" IN_LIST links OR reused OR own OR visibility OR fuzzed)
    continue()
  endif()
  list(FILTER links INCLUDE REGEX "^Qt6::")
  if(NOT links)
    continue()
  endif()
  target_precompile_headers(${target} REUSE_FROM wdlibpch_qt)
endforeach()
