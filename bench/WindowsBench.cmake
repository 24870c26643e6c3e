# The benchmarks of the 32-bit Windows program (bench/CMakeLists.txt includes
# this file for a Windows build; ./benchmark --windows runs them under Wine).
# Every program here is a GUI program (WIN32), as calorimo.exe is, linked with
# the same static Qt and its default plugins (the windows platform, the
# Windows styles).

# Start-up: the program through its own start, with the program's resources
# (manifest, icon, version record), beside the minimal one-edit window and an
# empty program that shows what Wine's own start of a process takes.
qt_add_executable(bench_startup_program WIN32 startup_program.cpp ${PROJECT_BINARY_DIR}/app/calorimo.rc)
target_link_libraries(bench_startup_program PRIVATE calorimo_app calorimo_platform Qt6::Widgets)
set_source_files_properties(${PROJECT_BINARY_DIR}/app/calorimo.rc PROPERTIES
    INCLUDE_DIRECTORIES "${PROJECT_BINARY_DIR}/app;${PROJECT_SOURCE_DIR}/app"
    OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/app/calorimo.ico;${PROJECT_BINARY_DIR}/app/calorimo.manifest")
qt_add_executable(bench_minimal_window WIN32 minimal_window.cpp)
target_link_libraries(bench_minimal_window PRIVATE Qt6::Widgets)
add_executable(bench_empty_program WIN32 empty_program.cpp)
add_executable(bench_startup bench_startup.cpp)
target_link_libraries(bench_startup PRIVATE psapi)

# One keystroke into the converter window beside a plain line edit, through
# Qt's events and through the system's input queue.
qt_add_executable(bench_keystroke_windows bench_keystroke_windows.cpp)
target_link_libraries(bench_keystroke_windows PRIVATE
    calorimo_converter calorimo_platform Qt6::Widgets)
