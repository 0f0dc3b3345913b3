# Embeds the icon set as ":/icons/NAME.svg". Its licence notice is resources/licences/icons.txt.

find_path(ICON_SET_DIR gear.svg PATHS /usr/share/bootstrap-icons/svg REQUIRED)

function(tessaravund_embed_icons target)
  file(GLOB icons ${ICON_SET_DIR}/*.svg)
  list(TRANSFORM icons REPLACE "^(.*/([^/]+))$" "<file alias=\"\\2\">\\1</file>\n")
  list(JOIN icons "" entries)
  set(list ${CMAKE_CURRENT_BINARY_DIR}/icons.qrc)
  file(CONFIGURE OUTPUT ${list} CONTENT "<RCC><qresource prefix=\"/icons\">\n${entries}</qresource></RCC>\n")
  qt_add_resources(source ${list})
  set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  target_sources(${target} PRIVATE ${source})
endfunction()
