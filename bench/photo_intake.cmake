# A drop of 100 photos of 6000 x 4000 on the main window against the photo
# set's AddPhoto of the same files called directly.
zembra_bench(photo_intake_100 SOURCES ${CMAKE_CURRENT_LIST_DIR}/photo_intake.cpp LIBS shell_main_window)
target_compile_definitions(bench_photo_intake_100 PRIVATE ZEMBRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
