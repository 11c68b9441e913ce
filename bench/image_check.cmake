# The image check on a large photo against libjpeg-turbo's djpeg.
zembra_bench(image_check SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_check.cpp LIBS foundation)
