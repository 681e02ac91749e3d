# The system libraries the program's sources use, found once for the program's build and for
# the fuzz targets' build (tests/fuzz), so that both link the same set.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Svg Network)
find_package(PkgConfig REQUIRED)
# USB human-interface devices of the hardware drivers.
pkg_check_modules(HIDAPI REQUIRED IMPORTED_TARGET hidapi-hidraw)
# The program's own font matching (platform/Fonts).
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# SMTP for the e-mail component (platform/SmtpMail).
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
# MIDI devices through the ALSA sequencer (platform/MidiSystem).
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)

# Vendor requests to USB devices (platform/UsbControl: EZ-USB firmware load and memory).
pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)

set(TAVRINOL_SYSTEM_LIBS PkgConfig::HIDAPI PkgConfig::FONTCONFIG PkgConfig::CURL PkgConfig::ALSA)
list(APPEND TAVRINOL_SYSTEM_LIBS PkgConfig::LIBUSB)
# The program's one connection to the sound server (platform/SoundConnection), on which the
# media's sound, the sound modules' and the audio inputs' recording go.
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
list(APPEND TAVRINOL_SYSTEM_LIBS PkgConfig::PULSE)
# FFmpeg's declarations, for asking its prober which reader it picks for a medium
# (platform/MediaProbe): only its headers. The library is loaded when the first medium is
# judged, as Qt's FFmpeg backend loads it when the first medium plays, so that a start of the
# program without media does not load FFmpeg and its hundred libraries.
pkg_check_modules(AVFORMAT REQUIRED libavformat)
add_library(tavrinol_avformat_headers INTERFACE)
target_include_directories(tavrinol_avformat_headers SYSTEM INTERFACE ${AVFORMAT_INCLUDE_DIRS})
list(APPEND TAVRINOL_SYSTEM_LIBS tavrinol_avformat_headers)
# The media process (tools/mediaworker), a program of its own beside the program: FFmpeg's
# readers, decoders, picture scaler and resampler, which the program itself does not link.
pkg_check_modules(MEDIA_DECODING REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale
  libswresample)
find_package(Threads REQUIRED)
# The web browser element's engine, built as a module of its own (plugins/webbrowser).
find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets)
# The front panel's window is made for OpenGL drawing where the browser may join it
# (frontpanel/PanelSurface).
find_package(Qt6 REQUIRED COMPONENTS OpenGLWidgets)
# The Qt modules the program's library links, in both builds. The program's build refuses a
# library that links one more (CMakeLists.txt), which the fuzz targets' static link would miss.
set(TAVRINOL_LIBRARY_QT_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Svg
  Qt6::Network Qt6::OpenGLWidgets)
