target_link_libraries(render_looks PRIVATE shell_albums)
target_compile_definitions(render_looks PRIVATE ZEMBRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
