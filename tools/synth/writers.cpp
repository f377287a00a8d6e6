/*
 * Writes rendered audio to disk as 16-bit PCM WAV or as Ogg Vorbis. The WAV path builds the whole
 * file in a byte vector before opening the target, while the Ogg path opens it first and streams
 * pages as the encoder yields them. Both finish through Close, which turns a failed write into an
 * exception, so a normal return means that stdio reported no error.
 */
#include "writers.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <vector>

namespace dg::synth {
namespace {

// Runs only when an exception unwinds past an open file, since Close empties the pointer on the
// normal path. The result of fclose is dropped here.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File OpenForWriting(const std::string& path) {
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) throw std::runtime_error("cannot write " + path);
    return f;
}

// The last buffered bytes reach the disk on closing: a full disk shows there.
void Close(File& f, const std::string& path) {
    // The stream's error flag is sticky, so this also catches earlier fwrite calls whose results
    // were not checked.
    bool failed = std::ferror(f.get()) != 0;
    // release() keeps the deleter from closing the file a second time. fclose stands first in the
    // || so that it runs even after an earlier error.
    failed = std::fclose(f.release()) != 0 || failed;
    if (failed) throw std::runtime_error("short write to " + path);
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    // Low byte first, as RIFF requires on any host: 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    // Byte by byte: GCC 12 misreads a ranged insert into a small vector as an overflow.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

void WriteWav(const std::string& path, const StereoBus& audio, int channels, int sample_rate) {
    const uint32_t frames = static_cast<uint32_t>(audio.frames());
    const uint32_t data_bytes = frames * channels * 2;
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // Counts all that follows this field: 4 bytes of WAVE, 24 of the fmt chunk and 8 of the data
    // header, then the samples. 1000 stereo frames give 4000 data bytes and 4036 here.
    PutU32(out, 36 + data_bytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, static_cast<uint16_t>(channels));
    PutU32(out, sample_rate);
    PutU32(out, sample_rate * channels * 2);
    PutU16(out, static_cast<uint16_t>(channels * 2));
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, data_bytes);
    for (uint32_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            float s = c == 0 ? audio.left[i] : audio.right[i];
            // Clamping comes before scaling so that loud samples saturate instead of wrapping in
            // the int16_t cast. 1.0 gives 32767, -1.0 gives -32767 and 0.5 rounds to 16384.
            long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
            PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
        }
    }
    File f = OpenForWriting(path);
    if (std::fwrite(out.data(), 1, out.size(), f.get()) != out.size())
        throw std::runtime_error("short write to " + path);
    Close(f, path);
}

void WriteOgg(const std::string& path, const StereoBus& audio, int channels, int sample_rate,
              float quality, const std::vector<std::string>& comments) {
    File f = OpenForWriting(path);
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, sample_rate, quality) != 0)
        throw std::runtime_error("vorbis encoder refused the settings");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "driftgrid synth");
    for (const std::string& c : comments) vorbis_comment_add(&comment, c.c_str());
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x44726966);  // fixed serial: the same source gives the same file

    // Results are not checked here; Close finds a failure through the stream's error flag.
    auto write_page = [&](const ogg_page& page) {
        std::fwrite(page.header, 1, page.header_len, f.get());
        std::fwrite(page.body, 1, page.body_len, f.get());
    };
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    // Flushing forces the headers out even on a part-filled page, so that audio starts on a fresh
    // one, as Vorbis in Ogg requires.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) write_page(page);

    const size_t chunk = 4096;
    size_t done = 0;
    bool finished = false;
    while (!finished) {
        // 10000 frames go in as 4096, 4096 and 1808; the next pass gets n == 0, which tells the
        // encoder that the input has ended.
        size_t n = std::min(chunk, audio.frames() - done);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                buffer[0][i] = audio.left[done + i];
                if (channels > 1) buffer[1][i] = audio.right[done + i];
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        // A chunk may yield no block or several, because the encoder holds samples back until it
        // has enough to choose a block size.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    write_page(page);
                    if (ogg_page_eos(&page)) finished = true;
                }
            }
        }
        // Input is over but no end-of-stream page came out: push out what is left and stop, or the
        // loop would keep passing zero.
        if (n == 0 && !finished) {
            while (ogg_stream_flush(&stream, &page)) write_page(page);
            finished = true;
        }
    }
    // The block and the dsp state go before info, because the dsp state points to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    Close(f, path);
}

}  // namespace dg::synth
