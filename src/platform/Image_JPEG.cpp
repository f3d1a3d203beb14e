/*
 * Decodes JPEG bytes with libjpeg into 0xAARRGGBB words and encodes such words back into a JPEG.
 * Library errors go through OnError, which longjmps back to the setjmp of whichever step function
 * was running (ReadHeader, Start, ReadRows, Finish or Encode); that step then returns false. The
 * public functions free pixel buffers only between steps, and destroy the library struct only when
 * its `created` flag shows it was made.
 */
#include "platform/Image_JPEG.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace quarrow::platform {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back
// to the step that called the library. Each step lives in a function of its own that holds
// nothing with a destructor, so the jump skips no C++ cleanup; memory is allocated between
// the steps.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Formats the library's text into `message` before jumping, so DecodeJPEG can report it. The cast
// holds because InitError points cinfo->err at `mgr`, the first member of JpegError.
void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    cinfo->err->format_message(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings are dropped, and decoding goes on after them.
void OnMessage(j_common_ptr, int) {}

// Runs before jpeg_create_*, because the create call already reports errors through this slot. The
// cleared message lets DecodeJPEG tell a library error from a plain false return.
void InitError(JpegError& err, jpeg_error_mgr*& slot) {
    slot = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnError;
    err.mgr.emit_message = OnMessage;
    err.message[0] = '\0';
}

struct Decoder {
    jpeg_decompress_struct cinfo;
    JpegError err;
    // Set once jpeg_create_decompress has run, so cleanup never destroys a struct that was never
    // created.
    bool created = false;
};

bool ReadHeader(Decoder& d, const uint8_t* data, size_t size) {
    // Nonzero when OnError jumps back here from any library call below.
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK) return false;
    // BGRA bytes in memory read as 0xAARRGGBB words on a little-endian host. The output size is
    // computed here so DecodeJPEG can check it before Start allocates anything.
    d.cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_calc_output_dimensions(&d.cinfo);
    return true;
}

bool Start(Decoder& d) {
    if (setjmp(d.err.jump)) return false;
    return jpeg_start_decompress(&d.cinfo) == TRUE;
}

bool ReadRows(Decoder& d, uint8_t* out, size_t stride) {
    if (setjmp(d.err.jump)) return false;
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        // Rows go straight into the caller's buffer: with width 100 the stride is 400, so row 3
        // starts at byte 1200.
        JSAMPROW row = out + size_t(d.cinfo.output_scanline) * stride;
        if (jpeg_read_scanlines(&d.cinfo, &row, 1) != 1) return false;
    }
    return true;
}

// Reads up to the end marker; the pixels are complete, so a complaint here changes nothing.
void Finish(Decoder& d) {
    if (setjmp(d.err.jump)) return;
    jpeg_finish_decompress(&d.cinfo);
}

struct Encoder {
    jpeg_compress_struct cinfo;
    JpegError err;
    // Filled by jpeg_mem_dest; EncodeJPEG releases it with std::free whether or not encoding
    // succeeded.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool created = false;
};

bool Encode(Encoder& e, int32_t w, int32_t h, const uint8_t* rows, int quality) {
    if (setjmp(e.err.jump)) return false;
    jpeg_create_compress(&e.cinfo);
    e.created = true;
    jpeg_mem_dest(&e.cinfo, &e.buffer, &e.size);
    e.cinfo.image_width = JDIMENSION(w);
    e.cinfo.image_height = JDIMENSION(h);
    e.cinfo.input_components = 4;
    e.cinfo.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&e.cinfo);
    jpeg_set_quality(&e.cinfo, quality, TRUE);
    jpeg_start_compress(&e.cinfo, TRUE);
    while (e.cinfo.next_scanline < e.cinfo.image_height) {
        // The row offset is next_scanline * w * 4 bytes, the same layout DecodeJPEG produces.
        JSAMPROW row = const_cast<uint8_t*>(rows) + size_t(e.cinfo.next_scanline) * size_t(w) * 4;
        jpeg_write_scanlines(&e.cinfo, &row, 1);
    }
    jpeg_finish_compress(&e.cinfo);
    return true;
}

} // namespace

bool DecodeJPEG(const uint8_t* data, size_t size, RDecodedImage& out, std::string& error) {
    out = RDecodedImage{};
    // Every JPEG starts with the start-of-image marker FF D8, so anything else is rejected before
    // libjpeg sees it.
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        error = "not a JPEG file";
        return false;
    }
    Decoder d;
    InitError(d.err, d.cinfo.err);
    bool ok = ReadHeader(d, data, size);
    if (ok) {
        // 64-bit so the product cannot overflow: 65500 x 65500 is about 4.29e9, beyond int32.
        int64_t w = d.cinfo.output_width, h = d.cinfo.output_height;
        if (w < 1 || h < 1 || w * h > kMaxDecodedPixels) {
            error = "JPEG image too large (" + std::to_string(w) + "x" + std::to_string(h) + ")";
            // `created` is certain here, because ReadHeader succeeded.
            jpeg_destroy_decompress(&d.cinfo);
            return false;
        }
        ok = Start(d);
    }
    std::vector<uint32_t> pixels;
    if (ok) {
        pixels.assign(size_t(d.cinfo.output_width) * d.cinfo.output_height, 0);
        ok = ReadRows(d, reinterpret_cast<uint8_t*>(pixels.data()),
                      size_t(d.cinfo.output_width) * 4);
    }
    if (!ok) {
        // An empty message means no library error occurred: the false came from a return value,
        // such as a short row read.
        error = std::string("damaged JPEG file (") +
                (d.err.message[0] ? d.err.message : "unsupported") + ")";
        if (d.created) jpeg_destroy_decompress(&d.cinfo);
        return false;
    }
    out.width = int32_t(d.cinfo.output_width);
    out.height = int32_t(d.cinfo.output_height);
    // The size is stored first; whatever Finish reports cannot undo the decoded pixels.
    Finish(d);
    jpeg_destroy_decompress(&d.cinfo);
    // Alpha is forced opaque whatever the library wrote into the fourth byte.
    for (uint32_t& p : pixels) p |= 0xFF000000u;
    out.pixels = std::move(pixels);
    return true;
}

std::vector<uint8_t> EncodeJPEG(int32_t w, int32_t h, const uint32_t* pixels, int quality) {
    // 65500 is libjpeg's largest allowed dimension.
    if (w < 1 || h < 1 || w > 65500 || h > 65500 || !pixels) return {};
    Encoder e;
    InitError(e.err, e.cinfo.err);
    // The quality is clamped: 0 becomes 1, and 150 becomes 100.
    bool ok = Encode(e, w, h, reinterpret_cast<const uint8_t*>(pixels),
                     quality < 1     ? 1
                     : quality > 100 ? 100
                                     : quality);
    std::vector<uint8_t> bytes;
    if (ok && e.buffer) bytes.assign(e.buffer, e.buffer + e.size);
    if (e.created) jpeg_destroy_compress(&e.cinfo);
    std::free(e.buffer);
    return bytes;
}

} // namespace quarrow::platform
