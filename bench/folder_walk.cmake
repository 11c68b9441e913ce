# The folder walk of a dropped tree of 20,000 small files in 400 folders with
# 100 photos deep inside, up to the offers, against find -type f.
zembra_bench(folder_walk SOURCES ${CMAKE_CURRENT_LIST_DIR}/folder_walk.cpp LIBS shell_walk)
