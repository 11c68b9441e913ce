# Printing 20 photos of 6000 x 4000 to a PDF file against ImageMagick's
# convert of the same photos at the same page size, and the print's peak memory.
zembra_bench(print_pdf_20 SOURCES ${CMAKE_CURRENT_LIST_DIR}/print_pdf.cpp LIBS platform_wia Qt6::PrintSupport)
