# Every library comes from the system; ./dev installs them.

find_package(Threads REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(EXPAT REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(nice REQUIRED IMPORTED_TARGET nice)

if(TESSARAVUND_QT)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Core DBus Gui Multimedia MultimediaWidgets Network Pdf
               PrintSupport Svg Widgets)
  pkg_check_modules(secret REQUIRED IMPORTED_TARGET libsecret-1)
  pkg_check_modules(plist REQUIRED IMPORTED_TARGET libplist-2.0)
  pkg_check_modules(xkb REQUIRED IMPORTED_TARGET xkbcommon xkbcommon-x11 xcb-xkb)
endif()
