# What keeps the build short: a compiler cache shared by every build tree and
# every clone of the project, or, where there is none, precompiled headers for
# the targets whose files spend most of their time in the same headers.

# ccache, when installed. base_dir and an unhashed working folder make the
# cache key independent of where the checkout lies, so a fresh clone in
# another folder hits what an earlier one compiled; the cache itself stays in
# the user's cache folder (~/.cache/ccache), outside every checkout. The
# sloppiness is what ccache needs to cache units that use a precompiled header.
find_program(VANTORIX_CCACHE ccache)
if(VANTORIX_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER env
    CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
    CCACHE_NOHASHDIR=1
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${VANTORIX_CCACHE})
  # GCC's units on a precompiled header can only be cached with the header's
  # use marked in their preprocessed text.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fpch-preprocess)
  endif()
endif()

# GCC's precompiled headers are not the same bytes from one build to the
# next, and every unit that uses one is cached under the header's bytes: with
# them, a fresh clone would miss the cache for every such unit. So they serve
# builds without the compiler cache only.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(VANTORIX_PRECOMPILE_DEFAULT OFF)
else()
  set(VANTORIX_PRECOMPILE_DEFAULT ON)
endif()
option(VANTORIX_PRECOMPILED_HEADERS "Precompiled headers for the Qt, device and test targets" ${VANTORIX_PRECOMPILE_DEFAULT})

set(VANTORIX_STD_HEADERS
  <algorithm> <array> <atomic> <chrono> <cstdint> <filesystem> <functional> <map> <memory>
  <mutex> <optional> <span> <string> <string_view> <thread> <unordered_map> <vector>)

# The Qt layers: most of a file's time there goes into Qt's own headers.
function(vantorix_precompile_qt target)
  if(NOT VANTORIX_PRECOMPILED_HEADERS)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${VANTORIX_STD_HEADERS}
    <QAbstractButton> <QApplication> <QColor> <QComboBox> <QEvent> <QLabel> <QLineEdit>
    <QMouseEvent> <QObject> <QPainter> <QPointer> <QPushButton> <QSignalBlocker> <QSlider>
    <QString> <QStringList> <QTimer> <QVBoxLayout> <QWidget>)
endfunction()

# The device layer: every device file includes the device base class and,
# through it, most of the layers below.
function(vantorix_precompile_devices target)
  if(NOT VANTORIX_PRECOMPILED_HEADERS)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${VANTORIX_STD_HEADERS}
    "${PROJECT_SOURCE_DIR}/src/devices/quillon_usb_device.h")
endfunction()
