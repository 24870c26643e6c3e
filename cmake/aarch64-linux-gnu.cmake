# Cross build for arm64 Linux with Debian's cross compiler and the arm64
# multiarch packages (tools/ensure-deps cross). The test programs run under
# qemu-user; Qt's moc comes from the host's Qt (QT_HOST_PATH).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
set(QT_HOST_PATH /usr CACHE PATH "The host's Qt, whose moc the cross build runs")
# pkg-config answers for the arm64 libraries, not the host's: Qt finds some of
# its dependencies (xkbcommon, behind the GUI module's private target) with it.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
