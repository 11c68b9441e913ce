#include "platform/gdiplus/JpegRows.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

namespace platform::gdiplus::detail {

namespace {

// More scans than any encoder writes: a progressive file of endless tiny
// scans would otherwise keep the decoder busy for minutes.
constexpr int MaxScans = 500;

// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the call that began the work. Everything between that
// call and the jump is plain C data, so no destructor is skipped.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings (damaged data, a cut-off file) are not printed; the decode goes on.
void onMessage(j_common_ptr /*info*/, int /*level*/) {}
void onOutput(j_common_ptr /*info*/) {}

void onProgress(j_common_ptr info) {
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > MaxScans) {
        onError(info);
    }
}

void prepare(jpeg_decompress_struct& info, ErrorManager& errors, jpeg_progress_mgr& progress) {
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = onError;
    errors.pub.emit_message = onMessage;
    errors.pub.output_message = onOutput;
    progress.progress_monitor = onProgress;
}

// Dots per metre as Qt's decoder computes them from the JFIF density.
void readDensity(const jpeg_decompress_struct& info, JpegHeader& header) {
    if (info.density_unit == 1) { // dots per inch
        header.dotsPerMeterX = int(100. * info.X_density / 2.54);
        header.dotsPerMeterY = int(100. * info.Y_density / 2.54);
    } else if (info.density_unit == 2) { // dots per centimetre
        header.dotsPerMeterX = int(100. * info.X_density);
        header.dotsPerMeterY = int(100. * info.Y_density);
    }
}

} // namespace

std::optional<JpegHeader> readJpegHeader(QByteArrayView data) {
    if (data.isEmpty()) {
        return std::nullopt;
    }
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};
    prepare(info, errors, progress);
    JpegHeader header;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    info.progress = &progress;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()),
                 static_cast<unsigned long>(data.size()));
    const bool read = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
    const bool colour =
        (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB) && info.num_components == 3;
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE && info.num_components == 1;
    header.width = static_cast<int>(info.image_width);
    header.height = static_cast<int>(info.image_height);
    header.grey = grey;
    readDensity(info, header);
    jpeg_destroy_decompress(&info);
    if (!read || !(colour || grey) || header.width < 1 || header.height < 1) {
        return std::nullopt;
    }
    return header;
}

bool decodeJpegRows(QByteArrayView data, const JpegHeader& header, uchar* rows, qsizetype stride,
                    qint64 memoryLimit) {
    const int bytesPerPixel = header.grey ? 1 : 3;
    if (data.isEmpty() || !rows || header.width < 1 || header.height < 1 ||
        stride < qsizetype(header.width) * bytesPerPixel) {
        return false;
    }
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};
    prepare(info, errors, progress);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.progress = &progress;
    // libjpeg keeps a progressive file's coefficients for the whole image;
    // past this it fails instead of taking more (it has no backing store).
    info.mem->max_memory_to_use = static_cast<long>(memoryLimit);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()),
                 static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Qt's decoder's choices (accurate DCT, smooth upsampling are libjpeg's
    // defaults), so the rows equal Qt's decode of the same file.
    info.out_color_space = header.grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    if (static_cast<int>(info.output_width) != header.width ||
        static_cast<int>(info.output_height) != header.height || info.output_components != bytesPerPixel) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    JSAMPROW lines[16];
    while (info.output_scanline < info.output_height) {
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(16, info.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i) {
            lines[i] = rows + qsizetype(first + i) * stride;
        }
        if (jpeg_read_scanlines(&info, lines, count) == 0) {
            break; // suspended: cannot happen with a memory source
        }
    }
    const bool whole = info.output_scanline == info.output_height;
    if (whole) {
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return whole;
}

} // namespace platform::gdiplus::detail
