# Turns folders into targets. Sources are found by globbing, so a new file needs no entry here.

# Parsing the standard library, Qt and GoogleTest is most of the work of compiling a file, so each
# mix of them is parsed once. A target can reuse one only if it has the same options.
function(tessaravund_precompile name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LINK;OPTIONS" ${ARGN})
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/precompiled.cpp CONTENT "// No code.\n")
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${PROJECT_BINARY_DIR}/precompiled.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  target_compile_options(${name} PRIVATE ${ARG_OPTIONS})
  list(TRANSFORM ARG_HEADERS REPLACE "(.+)" "<\\1>")
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

set(STANDARD_HEADERS algorithm array atomic chrono condition_variable deque functional map memory
    mutex optional set span string string_view thread unordered_map variant vector)
set(QT_CORE_HEADERS QByteArray QCoreApplication QDateTime QDir QFile QHash QList QMap QObject
    QPointer QString QStringList QTimer QUrl QVariant)
set(QT_WIDGET_HEADERS QAbstractButton QApplication QBoxLayout QKeyEvent QLabel QLineEdit QPainter
    QPainterPath QWidget)

tessaravund_precompile(precompiled_standard HEADERS ${STANDARD_HEADERS})
if(TESSARAVUND_QT)
  tessaravund_precompile(precompiled_qt_core HEADERS ${STANDARD_HEADERS} ${QT_CORE_HEADERS}
                         LINK Qt6::Core)
  tessaravund_precompile(precompiled_qt_widgets
                         HEADERS ${STANDARD_HEADERS} ${QT_CORE_HEADERS} ${QT_WIDGET_HEADERS}
                         LINK Qt6::Widgets)
endif()

# The library `name`, from src/`name`/ and its subfolders.
function(tessaravund_library name)
  cmake_parse_arguments(ARG "" "PRECOMPILED" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${name}/*.cpp ${name}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources} ${PROJECT_BINARY_DIR}/precompiled.cpp)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  if(ARG_PRECOMPILED)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  else()
    set(ARG_PRECOMPILED standard)
  endif()
  target_precompile_headers(${name} REUSE_FROM precompiled_${ARG_PRECOMPILED})
endfunction()
