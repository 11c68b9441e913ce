# GetResizedFileContent of a 6000 x 4000 JPEG at 1600 against vipsthumbnail and ImageMagick.
zembra_bench(scale_jpeg SOURCES ${CMAKE_CURRENT_LIST_DIR}/scale_jpeg.cpp LIBS upload_server)
